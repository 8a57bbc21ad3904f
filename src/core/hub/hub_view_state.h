#pragma once

// What the hub shows and what a click on it does next, without a window: the view button
// chosen (time, points, personal time), the list button chosen (ranking, today, all runs) with
// the captions the list buttons carry, the view and points ranking the lists are built in, the
// period of the all-runs lists, and whether the hub takes a start request.
//
// The window turns each click into one call here and carries out the step it returns: build a
// list for every level, show the pupil's own runs, or nothing.

#include <array>
#include <optional>
#include <string>

#include "core/hub/list_records.h"
#include "core/installation/session.h"

namespace numora {

// What a showing of the hub starts with: the pupil at it and the grade filter its lists start
// with (the one chosen on the selection screen when the session began).
struct HubEntry {
  int pupil = 0;
  std::string gradeFilter;
};
HubEntry HubEntryOf(const Session& session);

// The view buttons, left to right.
enum class HubViewKind { kTime, kPoints, kPersonal };
// The list buttons, left to right: the ranking (best times or cumulative points), today's runs
// or today's ranking, and all runs of a period.
enum class HubListButton { kRanking = 1, kToday = 2, kAllRuns = 3 };
// The view the lists are built in.
enum class HubListView { kTime, kPoints };
// The points ranking last chosen, which the chart ranks the pupil by (none before any).
enum class HubRanking { kNone = 0, kCumulative = kCumulativeRanking, kToday = kTodayRanking };

// One list to build for every level.
struct HubListStep {
  HubList list = HubList::kBest;
  std::string title;         // above the lists; "" leaves the title empty
  bool periodShown = false;  // the period box is offered with this list
};

// What a view button asks for.
struct HubViewStep {
  std::optional<HubListStep> list;  // build this list
  bool personalRuns = false;        // show the pupil's own runs instead (the chart is offered)
};

class HubViewState {
 public:
  // The periods of the all-runs lists, as the period box offers them (1..5).
  static constexpr int kPeriods = 5;
  static constexpr int kDefaultPeriod = 3;  // one month

  // Every showing of the hub: the points view with the cumulative ranking, its list buttons
  // captioned "累計順" and "本日順" (the third keeps its caption). Start requests are refused
  // until Ready().
  HubListStep Refresh();
  // The refresh is over: typed keys and start requests are taken.
  void Ready() { ready_ = true; }
  // The hub is being left: nothing more is taken.
  void Leave() { ready_ = false; }

  // A view button was chosen.
  HubViewStep ChooseView(HubViewKind kind);
  // The grade filter changed: the lists of the chosen view are rebuilt, the time view's when it
  // is chosen and the points view's otherwise (also from the personal view). The view button
  // stays as it is.
  HubViewStep Refilter();
  // A list button was chosen.
  HubListStep ChooseList(HubListButton button);
  // A period (1..5) was chosen in the period box: the all-runs list is rebuilt for it when it is
  // the chosen list, otherwise nothing happens and the period is not taken.
  std::optional<HubListStep> ChoosePeriod(int period);

  // A start of a level was asked for: true for the first request once the hub is ready, false
  // while it refreshes (a button's Alt shortcut reaches it under the cover) and for any later
  // request (a key or click queued behind the first), which must not start a second drill.
  bool RequestStart();
  // Typed shortcut keys are taken only while the hub is ready and no start was asked for.
  bool ready() const { return ready_; }
  bool startRequested() const { return startRequested_; }

  std::optional<HubViewKind> view() const { return view_; }
  std::optional<HubListButton> listButton() const { return listButton_; }
  HubListView listView() const { return listView_; }
  HubRanking ranking() const { return ranking_; }
  int period() const { return period_; }
  // The captions of the list buttons, left to right.
  const std::array<std::string, 3>& listCaptions() const { return captions_; }

 private:
  HubViewStep ShowView(HubViewKind kind);

  std::optional<HubViewKind> view_;
  std::optional<HubListButton> listButton_;
  HubListView listView_ = HubListView::kTime;
  HubRanking ranking_ = HubRanking::kNone;
  int period_ = kDefaultPeriod;
  std::array<std::string, 3> captions_ = {"BEST表示", "本日のみ", "オール表示"};
  bool ready_ = false;
  bool startRequested_ = false;
};

}  // namespace numora
