#pragma once

// The records the run lists read, and every list of the hub built for all levels at once: what
// the hub shows for one choice of view and list, and what numora-data lists prints.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hub/score_lists.h"
#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/records/statistics_tables.h"
#include "core/roster/roster_tables.h"

namespace numora {

// The newest 20000 records of the results file, oldest first, for the hub's run lists (which take
// the newest of them). Sharing conflicts are waited out through services.retryWait; when the file
// cannot be read, the records of the last statistics rebuild are given instead and failure says
// so, with the file's path, for the window or the command to tell the user (a kConflict failure
// when another program copy held the file: worth reading again later).
struct ListRecords {
  std::vector<ResultEntry> records;
  std::optional<Failure> failure;
};
ListRecords ReadListRecords(const InstallationSettings& installation, const StatisticsTables& stats,
                            Services& services);

// The six lists of the hub: the time view's best-time rankings, today's runs and all runs, and the
// points view's cumulative and today's rankings and all runs.
enum class HubList { kBest, kToday, kAll, kPointsTotal, kPointsToday, kPointsAll };

// "best", "today", "all", "points-total", "points-today", "points-all".
std::optional<HubList> HubListNamed(std::string_view name);

// The hub's buttons as they stand: the view (kHubTimeView or kHubPointsView; 0 before any view
// was chosen counts as the time view), the list button pressed (1..3) and the points ranking in
// use (0 before any).
struct HubListSelection {
  int viewMode = 0;
  int listButton = 0;
  int rankingKind = 0;
};

// What the hub shows for a selection: the list, the title above the lists ("" for none), whether
// the period box is offered, and the view and points ranking in use afterwards (the ranking kind
// also goes to the chart).
struct HubListChoice {
  HubList list = HubList::kBest;
  std::string title;
  bool periodShown = false;
  int viewMode = kHubTimeView;
  int rankingKind = kCumulativeRanking;
};

// The list a selection chooses; none for a list button outside 1..3. The time view keeps the
// ranking kind in use; the points view's list buttons choose the cumulative ranking, today's
// ranking, or all runs (which keeps the ranking kind, cumulative before any).
std::optional<HubListChoice> ChooseHubList(const HubListSelection& selection);

// Called with each level (1..levelCount) before its ranking is built, so that a window can show
// how far the building has come.
using LevelProgress = std::function<void(int level)>;

// Whether the hub keeps other pupils' figures and rankings from the pupil at it: the privacy
// setting is on and that pupil is no teacher (a teacher sees the class as always).
bool HidesOthersResults(const InstallationSettings& installation, const RosterTables& roster,
                        int viewer);

// A built list as the pupil at the hub may see it when others' results are hidden: only the
// pupil's own rows, a ranking row without its rank (its first two characters blank), the list's
// colour from those rows alone.
void KeepOwnRows(ScoreList& list, int viewer, bool ranking);

// The chosen list of every level (index 1..levelCount; index 0 unused) from the statistics and
// records in the state, for options.currentPupil and options.filterText; the view and ranking
// kind come from the list itself. period (1..5) is that of the all-runs lists. With the privacy
// setting on (HidesOthersResults) each list keeps only the pupil's own rows. readFailure tells
// that the run lists were built from the records of the last statistics rebuild (ReadListRecords).
struct HubLists {
  std::vector<ScoreList> lists;
  std::optional<Failure> readFailure;
};
HubLists BuildHubLists(const InstallationSettings& installation, const LevelCatalogue& catalogue,
                       const RosterTables& roster, const StatisticsTables& stats,
                       Services& services, HubList list, int period, ListOptions options,
                       const LevelProgress& progress = {});

// The rankings of every level (index 1..levelCount; index 0 unused) of a ranking list (kBest,
// kPointsTotal, kPointsToday) with a grade filter, as no pupil at the hub sees them: built once
// from the statistics, they give every pupil's lists through HubListsFromShared.
struct SharedRankings {
  HubList list = HubList::kBest;
  ListOptions options;  // the view, ranking kind and grade filter; no pupil at the hub
  std::vector<std::vector<RankingRow>> levels;
};
bool IsRankingList(HubList list);
SharedRankings BuildSharedRankings(const LevelCatalogue& catalogue, const RosterTables& roster,
                                   const StatisticsTables& stats, HubList list,
                                   const std::string& filterText);
// The lists BuildHubListsFrom builds of the rankings for the pupil viewer, privacy setting
// included.
std::vector<ScoreList> HubListsFromShared(const InstallationSettings& installation,
                                          const RosterTables& roster, const SharedRankings& shared,
                                          int viewer);

// The same from records already read (ReadListRecords) at the moment now: a server keeps the
// records from one change of the results file to the next.
std::vector<ScoreList> BuildHubListsFrom(const InstallationSettings& installation,
                                         const LevelCatalogue& catalogue,
                                         const RosterTables& roster, const StatisticsTables& stats,
                                         const std::vector<ResultEntry>& records, double now,
                                         HubList list, int period, ListOptions options,
                                         const LevelProgress& progress = {});

}  // namespace numora
