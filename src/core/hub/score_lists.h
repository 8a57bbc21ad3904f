#pragma once

// The hub's score lists, built as rows (pupil, line, colour): the best-time and points rankings of
// one level, today's runs and all runs of a period, and the list colour of the time view. Every
// line begins with the field that decides its place, and the rows come back already in list order
// (ListLineLess), so a list widget shows them as they are.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/installation/level_catalogue.h"
#include "core/records/statistics_tables.h"
#include "core/roster/roster_tables.h"

namespace numora {

// View kinds of the hub's lists.
inline constexpr int kHubTimeView = 1;
inline constexpr int kHubPointsView = 2;
// Points rankings.
inline constexpr int kCumulativeRanking = 1;
inline constexpr int kTodayRanking = 2;

// Background colours of the time view's lists (&H00BBGGRR).
inline constexpr uint32_t kListGreen = 0x00C000;       // every run met the target time
inline constexpr uint32_t kListLightGreen = 0xC0FFC0;  // every run met at least the minimum time
inline constexpr uint32_t kListGrey = 0xC0C0C0;
inline constexpr uint32_t kListTemplateColour = 0xC0FFFF;  // light yellow, before any colouring

// Field pieces of the list lines. Counts are in characters; "　" is U+3000.
std::string R2(long long n);                     // right-aligned in two characters
std::string Name5(std::string_view rosterName);  // trimmed, padded with "　", first five
std::string Time5(int32_t seconds);              // "  47秒"
std::string Clock5(double runTime);              // "HH:MM"
std::string Date5(double runDate);               // "MM/DD"

// A pupil's grade number from the roster tables (school year − birth year − 6).
int PupilGradeNumber(const RosterTables& roster, int pupil);
// "●" for the pupil at the hub, otherwise the pupil's grade mark.
std::string PupilMark(const RosterTables& roster, int pupil, int currentPupil);

// Days the all-runs list covers for period 1..5 on the given day: this week (from Monday),
// since last week, 30 days, 365 days, 3650 days.
int AllResultsPeriodDays(int period, double now);

// One line of a score list: whose run or place it shows, its text, and the list colour the time
// view's colour rule gives for it (none for a line the rule passes over: a time-out, a ranking
// line, a line of the points view).
struct ScoreRow {
  int pupil = 0;
  std::string text;
  std::optional<uint32_t> colour;
};

// One built list.
struct ScoreList {
  std::vector<ScoreRow> rows;      // in list order
  int scrollTo = -1;               // the row to bring into view, -1 for none
  std::optional<uint32_t> colour;  // new background colour; none keeps the list's colour

  // The rows' texts, in list order.
  std::vector<std::string> Texts() const;
};

// What every list builder needs besides the state groups.
struct ListOptions {
  int currentPupil = 0;
  std::string filterText;  // grade filter, as in the hub's grade box
  int viewMode = kHubPointsView;
  int rankingKind = kCumulativeRanking;
};

// One listed member of a ranking: the pupil, the place and the figures it is ranked by, and the
// line shown for it.
struct RankingRow {
  int pupil = 0;
  long long rank = 0;    // shared by equal compared values
  size_t place = 0;      // among the members in ranked order (roster order within a rank)
  std::string rankText;  // the line's first field: R2(rank), or "--" for no best time
  int32_t bestTime = 0;
  int32_t todayPoints = 0;
  int32_t totalPoints = 0;
  std::string text;
};

// The ranking of one level over every listed pupil (roster order 1..count): by best time
// in the time view, by points (cumulative or today's) in the points view. Ranks count every
// member, the grade filter only hides lines. The rows come in list order.
std::vector<RankingRow> BuildRankingRows(const RosterTables& roster, const StatisticsTables& stats,
                                         int level, const ListOptions& options);

// The same ranking as a list. Scrolls to the line above the pupil's own line.
ScoreList BuildRankingList(const RosterTables& roster, const StatisticsTables& stats, int level,
                           const ListOptions& options);

// The ranking list as BuildRankingList builds it for options.currentPupil, from the rows
// BuildRankingRows built with the same options for no pupil at the hub (currentPupil 0): only
// the pupil's own rows are made again. Lets a server rank a level once for every pupil.
ScoreList RankingListFor(const std::vector<RankingRow>& shared, const RosterTables& roster,
                         const ListOptions& options);

// The pupil's own lines of the list RankingListFor builds, and where they stand: that list is
// the shared rows without the pupil's, in their order, with each own line put in at its place
// (the list is as long as the shared rows). Lets a server write a pupil's list from the shared
// lines it keeps written, making only the pupil's own.
struct OwnRankingLine {
  size_t place = 0;  // the line's row in the list
  std::string text;
};
struct OwnRankingLines {
  std::vector<OwnRankingLine> lines;  // by place
  int scrollTo = -1;                  // the row the list scrolls to, as RankingListFor's
};
OwnRankingLines OwnRankingLinesFor(const std::vector<RankingRow>& shared,
                                   const RosterTables& roster, const ListOptions& options);

// Walks the rows of the list RankingListFor builds, in order: onOwn(line) where one of the pupil's
// own lines stands, onShared(index) for each other row, an index into shared.
template <typename OnOwn, typename OnShared>
void ForEachRankingListRow(const std::vector<RankingRow>& shared, const OwnRankingLines& own,
                           int pupil, OnOwn&& onOwn, OnShared&& onShared) {
  auto next = own.lines.begin();
  size_t other = 0;
  for (size_t place = 0; place < shared.size(); ++place) {
    if (next != own.lines.end() && next->place == place) {
      onOwn(*next);
      ++next;
      continue;
    }
    while (shared[other].pupil == pupil) {
      ++other;
    }
    onShared(other++);
  }
}

// Today's runs of every level (index 1..levelCount; index 0 unused), read from the last 1000 of
// the records, in the time view's format, with the colour rule applied.
std::vector<ScoreList> BuildTodayRunLists(const LevelCatalogue& catalogue,
                                          const RosterTables& roster,
                                          const std::vector<ResultEntry>& records, double now,
                                          const ListOptions& options);

// All runs of the period (1..5) of every level, read from the last 20000 of the records, in the
// format of options.viewMode; the colour rule in the time view.
std::vector<ScoreList> BuildAllRunLists(const LevelCatalogue& catalogue, const RosterTables& roster,
                                        const std::vector<ResultEntry>& records, double now,
                                        int period, const ListOptions& options);

// The colour rule of the time view: a timed run of a level colours its list green when it met the
// target time, light green when it met the minimum time, grey otherwise. The time compared is the
// one the run's line shows in its second to fifth characters: the last three digits of the time,
// so a run of 1000 seconds or more is judged by those digits alone.
uint32_t RunColour(const LevelStandard& standard, int32_t seconds);
// The colour a list of rows in list order takes: that of its last row with a colour (the slowest
// timed run), none when no row has one.
std::optional<uint32_t> ListColour(const std::vector<ScoreRow>& rows);

// Sorts lines into list order.
void SortListLines(std::vector<std::string>& lines);

}  // namespace numora
