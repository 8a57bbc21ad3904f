// What the hub's buttons do next, played as clicks on a refreshed hub: the list each click
// builds, the captions of the list buttons, the view and points ranking kept, the period box,
// and the start requests a refresh takes.

#include "core/hub/hub_view_state.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace numora {
namespace {

// One click on the hub: a view button, a list button, or a new grade filter.
struct Click {
  std::optional<HubViewKind> view;
  std::optional<HubListButton> list;
  bool refilter = false;
};
constexpr Click kTimeView{HubViewKind::kTime, std::nullopt};
constexpr Click kPointsView{HubViewKind::kPoints, std::nullopt};
constexpr Click kPersonalView{HubViewKind::kPersonal, std::nullopt};
constexpr Click kRanking{std::nullopt, HubListButton::kRanking};
constexpr Click kToday{std::nullopt, HubListButton::kToday};
constexpr Click kAllRuns{std::nullopt, HubListButton::kAllRuns};
constexpr Click kFilter{std::nullopt, std::nullopt, true};

// The list the click builds; none for a view that builds no list.
std::optional<HubListStep> Play(HubViewState& state, const Click& click) {
  if (click.list.has_value()) {
    return state.ChooseList(*click.list);
  }
  const HubViewStep step = click.refilter ? state.Refilter() : state.ChooseView(*click.view);
  EXPECT_EQ(step.personalRuns, !step.list.has_value());
  return step.list;
}

TEST(HubViewState, RefreshShowsTheCumulativePointsRanking) {
  HubViewState state;
  EXPECT_FALSE(state.ready());
  const HubListStep step = state.Refresh();
  EXPECT_EQ(step.list, HubList::kPointsTotal);
  EXPECT_EQ(step.title, "獲得ポイント（今まで順位）");
  EXPECT_FALSE(step.periodShown);
  EXPECT_EQ(state.view(), HubViewKind::kPoints);
  EXPECT_EQ(state.listButton(), HubListButton::kRanking);
  EXPECT_EQ(state.ranking(), HubRanking::kCumulative);
  EXPECT_EQ(state.listCaptions(), (std::array<std::string, 3>{"累計順", "本日順", "オール表示"}));
  EXPECT_EQ(state.period(), HubViewState::kDefaultPeriod);
  EXPECT_FALSE(state.ready());
  state.Ready();
  EXPECT_TRUE(state.ready());
}

TEST(HubViewState, EachClickBuildsItsList) {
  struct Case {
    const char* what;
    std::vector<Click> clicks;  // after a refresh
    std::optional<HubList> list;
    const char* title;
    std::array<std::string, 3> captions;
    HubListView listView;
    HubRanking ranking;
  };
  const std::array<std::string, 3> time = {"BEST表示", "本日のみ", "オール表示"};
  const std::array<std::string, 3> points = {"合計累計", "合計本日", "すべて"};
  // The time view keeps the third caption the points view gave.
  const std::array<std::string, 3> timeAfterPoints = {"BEST表示", "本日のみ", "すべて"};
  const Case cases[] = {
      {"time view",
       {kTimeView},
       HubList::kBest,
       "ベスト成績",
       time,
       HubListView::kTime,
       HubRanking::kCumulative},
      {"today's runs",
       {kTimeView, kToday},
       HubList::kToday,
       "本日の成績",
       time,
       HubListView::kTime,
       HubRanking::kCumulative},
      {"all runs",
       {kTimeView, kAllRuns},
       HubList::kAll,
       "",
       time,
       HubListView::kTime,
       HubRanking::kCumulative},
      {"points today",
       {kToday},
       HubList::kPointsToday,
       "獲得ポイント（今日の順位）",
       {"累計順", "本日順", "オール表示"},
       HubListView::kPoints,
       HubRanking::kToday},
      {"points view",
       {kPointsView},
       HubList::kPointsTotal,
       "獲得ポイント（今まで順位）",
       points,
       HubListView::kPoints,
       HubRanking::kCumulative},
      // The time view keeps the list button and the points ranking last chosen.
      {"today's ranking, then time",
       {kPointsView, kToday, kTimeView},
       HubList::kToday,
       "本日の成績",
       timeAfterPoints,
       HubListView::kTime,
       HubRanking::kToday},
      {"all runs keep the ranking",
       {kToday, kAllRuns},
       HubList::kPointsAll,
       "",
       {"累計順", "本日順", "オール表示"},
       HubListView::kPoints,
       HubRanking::kToday},
      {"time all runs, then points",
       {kTimeView, kAllRuns, kPointsView},
       HubList::kPointsAll,
       "",
       points,
       HubListView::kPoints,
       HubRanking::kCumulative},
      // The personal view builds no list and changes neither captions nor the lists' view.
      {"personal",
       {kTimeView, kPersonalView},
       std::nullopt,
       "",
       time,
       HubListView::kTime,
       HubRanking::kCumulative},
      // A new grade filter rebuilds the chosen view's lists; from the personal view the points
      // view's.
      {"filter in the time view",
       {kTimeView, kToday, kFilter},
       HubList::kToday,
       "本日の成績",
       time,
       HubListView::kTime,
       HubRanking::kCumulative},
      {"filter in the personal view",
       {kTimeView, kPersonalView, kFilter},
       HubList::kPointsTotal,
       "獲得ポイント（今まで順位）",
       points,
       HubListView::kPoints,
       HubRanking::kCumulative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HubViewState state;
    state.Refresh();
    std::optional<HubListStep> last;
    for (const Click& click : c.clicks) {
      last = Play(state, click);
    }
    ASSERT_EQ(last.has_value(), c.list.has_value());
    if (last.has_value()) {
      EXPECT_EQ(last->list, *c.list);
      EXPECT_EQ(last->title, c.title);
      EXPECT_EQ(last->periodShown, *c.list == HubList::kAll || *c.list == HubList::kPointsAll);
    }
    EXPECT_EQ(state.listCaptions(), c.captions);
    EXPECT_EQ(state.listView(), c.listView);
    EXPECT_EQ(state.ranking(), c.ranking);
  }
  // The view button the grade filter leaves chosen is the one the pupil chose.
  HubViewState state;
  state.Refresh();
  state.ChooseView(HubViewKind::kPersonal);
  state.Refilter();
  EXPECT_EQ(state.view(), HubViewKind::kPersonal);
}

TEST(HubViewState, APeriodIsTakenOnlyWithTheAllRunsList) {
  HubViewState state;
  state.Refresh();
  EXPECT_FALSE(state.ChoosePeriod(5).has_value());
  EXPECT_EQ(state.period(), HubViewState::kDefaultPeriod);
  state.ChooseList(HubListButton::kAllRuns);
  for (int period : {0, 6}) {
    EXPECT_FALSE(state.ChoosePeriod(period).has_value()) << period;
  }
  const std::optional<HubListStep> step = state.ChoosePeriod(1);
  ASSERT_TRUE(step.has_value());
  EXPECT_EQ(step->list, HubList::kPointsAll);
  EXPECT_TRUE(step->periodShown);
  EXPECT_EQ(state.period(), 1);
  // A refresh of the same hub keeps the period.
  state.Refresh();
  EXPECT_EQ(state.period(), 1);
}

TEST(HubViewState, OneStartPerRefresh) {
  HubViewState state;
  state.Refresh();
  EXPECT_FALSE(state.RequestStart());  // while the refresh runs
  state.Ready();
  EXPECT_TRUE(state.RequestStart());
  EXPECT_FALSE(state.ready());
  EXPECT_FALSE(state.RequestStart());
  state.Refresh();
  EXPECT_FALSE(state.startRequested());
  state.Ready();
  state.Leave();
  EXPECT_FALSE(state.ready());
  EXPECT_FALSE(state.RequestStart());
}

}  // namespace
}  // namespace numora
