/*
 * Builds the hub's lists for every level at once. Ranking lists come from the statistics tables,
 * and run lists come from records read fresh from the results file. BuildHubLists reads records
 * only for a run list. BuildHubListsFrom then fixes the view and ranking kind from the list,
 * builds each level's list and, under the privacy setting, cuts each list down to the viewer's
 * rows. BuildSharedRankings and HubListsFromShared split the ranking path: rows are built once
 * with no viewer, then each viewer's lists are merged from them.
 */
#include "core/hub/list_records.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/installation/table_sizes.h"
#include "core/platform/utf8_text.h"
#include "core/records/record_checks.h"
#include "core/records/results_file.h"
#include "core/records/statistics_tables.h"
#include "core/roster/roster.h"
#include "core/roster/roster_tables.h"

namespace numora {

ListRecords ReadListRecords(const InstallationSettings& installation, const StatisticsTables& stats,
                            Services& services) {
  // The newest records as the file holds them now, so that runs another program copy stored
  // since the hub's refresh are listed too.
  ListRecords list;
  std::vector<unsigned char> bytes;
  const NewestRecords read = ReadNewestRecords(ResultsFilePath(installation), services,
                                               kReaderRetry, kMaxResultEntries, bytes);
  if (!read.status) {
    // The lists then show the records of the last statistics rebuild; nothing is lost. Another
    // program copy holding the file stays a conflict, for a caller that tries again later.
    const Failure& failed = read.status.failure();
    // Every failure other than a conflict becomes kFailed; the message adds the file's path and,
    // in brackets, the reader's own text.
    list.failure = Failure{
        failed.kind == FailureKind::kConflict ? FailureKind::kConflict : FailureKind::kFailed,
        "成績累積データを読めませんでした。前回読んだ成績で表示します。\n" +
            ResultsFilePath(installation) + "（" + failed.message + "）",
        failed.systemError};
    // The statistics hold their entries from slot 1, so slot 0 is skipped. A resultEntryCount of 0
    // or less copies nothing and the lists come out empty; above kMaxResultEntries, only the first
    // kMaxResultEntries after slot 0 are taken.
    const int32_t kept = std::min<int32_t>(stats.resultEntryCount, kMaxResultEntries);
    if (kept > 0) {
      list.records.assign(stats.resultEntries.begin() + 1, stats.resultEntries.begin() + 1 + kept);
    }
    return list;
  }
  list.records.reserve(read.records);
  for (size_t i = 0; i < read.records; ++i) {
    // Each record sits at i * kResultRecordSize in bytes; ones rejected by the slot check or
    // RecordDamage are skipped without any failure.
    const ResultEntry e = DecodeResultEntry(bytes.data() + i * kResultRecordSize);
    // What the statistics leave out (and tell about) is not listed either.
    if (IsLevelPupilSlot(e.level, e.pupilNumber) &&
        RecordDamage(e.runDate, e.runTime, e.seconds) == nullptr) {
      list.records.push_back(e);
    }
  }
  return list;
}

std::optional<HubList> HubListNamed(std::string_view name) {
  // A linear scan; a name must match exactly, and anything else gives nullopt.
  static constexpr std::array<std::pair<std::string_view, HubList>, 6> kNames = {{
      {"best", HubList::kBest},
      {"today", HubList::kToday},
      {"all", HubList::kAll},
      {"points-total", HubList::kPointsTotal},
      {"points-today", HubList::kPointsToday},
      {"points-all", HubList::kPointsAll},
  }};
  for (const auto& [text, list] : kNames) {
    if (text == name) {
      return list;
    }
  }
  return std::nullopt;
}

std::optional<HubListChoice> ChooseHubList(const HubListSelection& selection) {
  if (selection.listButton < 1 || selection.listButton > 3) {
    return std::nullopt;
  }
  HubListChoice choice;
  // Zero-based index into the three-entry tables below; for example, button 3 gives index 2, the
  // all-runs list with an empty title.
  const size_t button = static_cast<size_t>(selection.listButton - 1);
  // Any view mode but kHubPointsView, including 0 before a view is chosen, takes the time lists,
  // and the ranking kind passes through untouched.
  if (selection.viewMode != kHubPointsView) {
    static constexpr std::array<HubList, 3> kTimeLists = {HubList::kBest, HubList::kToday,
                                                          HubList::kAll};
    static constexpr std::array<const char*, 3> kTimeTitles = {"ベスト成績", "本日の成績", ""};
    choice.list = kTimeLists[button];
    choice.title = kTimeTitles[button];
    choice.viewMode = kHubTimeView;
    choice.rankingKind = selection.rankingKind;
  } else {
    static constexpr std::array<HubList, 3> kPointsLists = {
        HubList::kPointsTotal, HubList::kPointsToday, HubList::kPointsAll};
    static constexpr std::array<const char*, 3> kPointsTitles = {"獲得ポイント（今まで順位）",
                                                                 "獲得ポイント（今日の順位）", ""};
    static constexpr std::array<int, 3> kRankings = {kCumulativeRanking, kTodayRanking, 0};
    choice.list = kPointsLists[button];
    choice.title = kPointsTitles[button];
    choice.viewMode = kHubPointsView;
    // Buttons 1 and 2 set the ranking; button 3 keeps the one in use, or cumulative when none is
    // set. For example, the points view with button 3 and kTodayRanking gives kPointsAll, still
    // ranked by today.
    choice.rankingKind = kRankings[button] != 0       ? kRankings[button]
                         : selection.rankingKind != 0 ? selection.rankingKind
                                                      : kCumulativeRanking;
  }
  choice.periodShown = choice.list == HubList::kAll || choice.list == HubList::kPointsAll;
  return choice;
}

namespace {

// The view and the ranking kind a list is built in.
ListOptions ListOptionsOf(HubList list, ListOptions options) {
  // The caller's view and ranking kind are overwritten from the list alone; every list but
  // kPointsToday, time lists included, gets the cumulative kind.
  const bool timeView = list == HubList::kBest || list == HubList::kToday || list == HubList::kAll;
  options.viewMode = timeView ? kHubTimeView : kHubPointsView;
  options.rankingKind = list == HubList::kPointsToday ? kTodayRanking : kCumulativeRanking;
  return options;
}

// With the privacy setting on, each list keeps only the viewer's own rows.
void KeepViewersRows(const InstallationSettings& installation, const RosterTables& roster,
                     HubList list, int viewer, std::vector<ScoreList>& lists) {
  // Checked once for the viewer; when it holds, every level's list is cut, with ranks blanked only
  // in ranking lists.
  if (HidesOthersResults(installation, roster, viewer)) {
    for (ScoreList& l : lists) {
      KeepOwnRows(l, viewer, IsRankingList(list));
    }
  }
}

std::vector<ScoreList> BuildAllHubLists(const LevelCatalogue& catalogue, const RosterTables& roster,
                                        const StatisticsTables& stats,
                                        const std::vector<ResultEntry>& records, double now,
                                        HubList list, int period, ListOptions options,
                                        const LevelProgress& progress) {
  // Options are overwritten first, so every builder sees the list's own view; kPointsAll, for
  // example, builds run lists in the points view.
  options = ListOptionsOf(list, std::move(options));
  switch (list) {
    case HubList::kToday:
      return BuildTodayRunLists(catalogue, roster, records, now, options);
    case HubList::kAll:
    case HubList::kPointsAll:
      return BuildAllRunLists(catalogue, roster, records, now, period, options);
    case HubList::kBest:
    case HubList::kPointsTotal:
    case HubList::kPointsToday:
      break;
  }
  // One slot per level plus an unused slot 0; a negative levelCount gives only slot 0, and no
  // level is built.
  std::vector<ScoreList> lists(static_cast<size_t>(std::max<int>(0, catalogue.levelCount)) + 1);
  for (size_t level = 1; level < lists.size(); ++level) {
    if (progress) {
      // Called before each level's ranking; the run lists return above without any progress calls.
      progress(static_cast<int>(level));
    }
    lists[level] = BuildRankingList(roster, stats, static_cast<int>(level), options);
  }
  return lists;
}

}  // namespace

bool HidesOthersResults(const InstallationSettings& installation, const RosterTables& roster,
                        int viewer) {
  // roster.names is indexed only for a valid pupil number, so with the setting on, a viewer of 0
  // or out of range counts as no teacher and is hidden from others' results.
  return installation.hideOthersResults &&
         !(IsPupilNumber(viewer) && IsTeacher(roster.names[static_cast<size_t>(viewer)]));
}

void KeepOwnRows(ScoreList& list, int viewer, bool ranking) {
  std::vector<ScoreRow> own;
  for (ScoreRow& row : list.rows) {
    if (row.pupil != viewer) {
      continue;
    }
    if (ranking) {
      // The line's first two characters, where the rank sits, become two spaces.
      row.text = "  " + MidChars(row.text, 2);
    }
    own.push_back(std::move(row));
  }
  list.rows = std::move(own);
  // The old scroll target indexed rows that are gone, so none is set; the colour is taken again
  // from the kept rows, from the last one that has a colour.
  list.scrollTo = -1;
  list.colour = ListColour(list.rows);
}

std::vector<ScoreList> BuildHubListsFrom(const InstallationSettings& installation,
                                         const LevelCatalogue& catalogue,
                                         const RosterTables& roster, const StatisticsTables& stats,
                                         const std::vector<ResultEntry>& records, double now,
                                         HubList list, int period, ListOptions options,
                                         const LevelProgress& progress) {
  // Taken before options is moved into the builder, because the privacy filter below still needs
  // the viewer.
  const int viewer = options.currentPupil;
  std::vector<ScoreList> lists = BuildAllHubLists(catalogue, roster, stats, records, now, list,
                                                  period, std::move(options), progress);
  KeepViewersRows(installation, roster, list, viewer, lists);
  return lists;
}

bool IsRankingList(HubList list) {
  return list == HubList::kBest || list == HubList::kPointsTotal || list == HubList::kPointsToday;
}

SharedRankings BuildSharedRankings(const LevelCatalogue& catalogue, const RosterTables& roster,
                                   const StatisticsTables& stats, HubList list,
                                   const std::string& filterText) {
  SharedRankings shared;
  shared.list = list;
  ListOptions options;
  // Only the grade filter is set; currentPupil keeps its default so the rows belong to no viewer,
  // and HubListsFromShared adds one later.
  options.filterText = filterText;
  shared.options = ListOptionsOf(list, std::move(options));
  shared.levels.resize(static_cast<size_t>(std::max<int>(0, catalogue.levelCount)) + 1);
  for (size_t level = 1; level < shared.levels.size(); ++level) {
    shared.levels[level] = BuildRankingRows(roster, stats, static_cast<int>(level), shared.options);
  }
  return shared;
}

std::vector<ScoreList> HubListsFromShared(const InstallationSettings& installation,
                                          const RosterTables& roster, const SharedRankings& shared,
                                          int viewer) {
  ListOptions options = shared.options;
  // RankingListFor adds this viewer's own lines and scroll target to each level's shared rows;
  // slot 0 stays empty.
  options.currentPupil = viewer;
  std::vector<ScoreList> lists(shared.levels.size());
  for (size_t level = 1; level < lists.size(); ++level) {
    lists[level] = RankingListFor(shared.levels[level], roster, options);
  }
  KeepViewersRows(installation, roster, shared.list, viewer, lists);
  return lists;
}

HubLists BuildHubLists(const InstallationSettings& installation, const LevelCatalogue& catalogue,
                       const RosterTables& roster, const StatisticsTables& stats,
                       Services& services, HubList list, int period, ListOptions options,
                       const LevelProgress& progress) {
  HubLists built;
  ListRecords read;
  // Only the run lists read records; the rankings come from the statistics alone, so for them
  // records stays empty and the file is not read.
  if (list == HubList::kToday || list == HubList::kAll || list == HubList::kPointsAll) {
    read = ReadListRecords(installation, stats, services);
    built.readFailure = std::move(read.failure);
  }
  built.lists = BuildHubListsFrom(installation, catalogue, roster, stats, read.records,
                                  services.clock.Now(), list, period, std::move(options), progress);
  return built;
}

}  // namespace numora
