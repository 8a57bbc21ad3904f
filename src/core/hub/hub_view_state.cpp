/*
 * Turns the hub's clicks into steps. View buttons set the captions and the view that lists are
 * built in. List buttons go through ChooseHubList, and the ranking it returns is kept for the next
 * choice. A view change rebuilds the list button already chosen, while the personal view asks only
 * for the pupil's own runs. Start requests pass once per Ready.
 */
#include "core/hub/hub_view_state.h"

#include "core/hub/list_records.h"

namespace numora {

HubEntry HubEntryOf(const Session& session) {
  return {session.currentPupil, session.gradeFilter};
}

HubListStep HubViewState::Refresh() {
  // Both flags drop so that no start is taken until Ready; the third caption keeps whatever the
  // last view gave it.
  ready_ = false;
  startRequested_ = false;
  captions_[0] = "累計順";
  captions_[1] = "本日順";
  view_ = HubViewKind::kPoints;
  listView_ = HubListView::kPoints;
  return ChooseList(HubListButton::kRanking);
}

HubViewStep HubViewState::ChooseView(HubViewKind kind) {
  view_ = kind;
  return ShowView(kind);
}

HubViewStep HubViewState::Refilter() {
  return ShowView(view_ == HubViewKind::kTime ? HubViewKind::kTime : HubViewKind::kPoints);
}

HubViewStep HubViewState::ShowView(HubViewKind kind) {
  HubViewStep step;
  switch (kind) {
    case HubViewKind::kTime:
      captions_[0] = "BEST表示";
      captions_[1] = "本日のみ";
      listView_ = HubListView::kTime;
      break;
    case HubViewKind::kPoints:
      captions_ = {"合計累計", "合計本日", "すべて"};
      listView_ = HubListView::kPoints;
      break;
    case HubViewKind::kPersonal:
      step.personalRuns = true;
      return step;
  }
  if (listButton_.has_value()) {
    step.list = ChooseList(*listButton_);
  }
  return step;
}

HubListStep HubViewState::ChooseList(HubListButton button) {
  listButton_ = button;
  HubListSelection selection;
  selection.viewMode = listView_ == HubListView::kPoints ? kHubPointsView : kHubTimeView;
  selection.listButton = static_cast<int>(button);
  selection.rankingKind = static_cast<int>(ranking_);
  // Every button of either view chooses a list.
  const HubListChoice choice = *ChooseHubList(selection);
  // In the time view the ranking passes through unchanged, so kNone stays until a points list is
  // chosen.
  ranking_ = static_cast<HubRanking>(choice.rankingKind);
  return {choice.list, choice.title, choice.periodShown};
}

std::optional<HubListStep> HubViewState::ChoosePeriod(int period) {
  if (listButton_ != HubListButton::kAllRuns || period < 1 || period > kPeriods) {
    return std::nullopt;
  }
  period_ = period;
  return ChooseList(HubListButton::kAllRuns);
}

bool HubViewState::RequestStart() {
  if (!ready_ || startRequested_) {
    return false;
  }
  startRequested_ = true;
  // Clearing ready_ makes the request one-shot until Ready is called again.
  ready_ = false;
  return true;
}

}  // namespace numora
