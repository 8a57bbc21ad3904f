#pragma once

// The teacher's view of the class: for every pupil of a grade filter, what they practised in a
// period, how far they have come and whether they need a word (never practised lately, stuck on a
// level, improved). One reading of the results file gives the overview's lines, the report-card
// summary and, when asked, the runs the pupils' sheets chart. The screen, the CSV files and the
// PDF all show these lines.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/hub/chart_model.h"
#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/installation/table_sizes.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/records/sentinels.h"
#include "core/roster/class_file.h"
#include "core/roster/roster_tables.h"

namespace numora {

// The marks of a line, in the order they are joined.
inline constexpr const char* kMarkNoPractice = "練習なし";
inline constexpr const char* kMarkStuck = "つまずき";
inline constexpr const char* kMarkImproved = "のびた";
inline constexpr const char* kMarkJoin = "・";
// 今のレベル of a pupil who has cleared the goal level.
inline constexpr const char* kGoalReached = "ゴール";
// "合格" of a summary line whose level is cleared.
inline constexpr const char* kClearedMark = "○";
// Runs on the current level within the period from which a pupil who has not cleared it is stuck.
inline constexpr int kStuckRuns = 10;
// A pupil without a run in this many days ending the period's end has not practised.
inline constexpr int kNoPracticeDays = 7;
// The period when none is given: this many days ending today.
inline constexpr int kDefaultReportDays = 7;

// What each mark means, one line per mark, for the screen's key and the printed overview.
inline constexpr std::array<std::pair<const char*, const char*>, 3> kMarkExplanations = {{
    {kMarkNoPractice, "期間の終わりまでの７日間に一度も練習していません"},
    {kMarkStuck, "期間の中で今のレベルを１０回以上練習して、まだ合格していません"},
    {kMarkImproved, "期間の中で、どれかのレベルで自己ベストを縮めました"},
}};

// The headings of the overview's and of the summary's CSV files, and of the screen's columns.
inline constexpr std::array<const char*, 11> kOverviewHeadings = {
    "番号",         "名前",           "学年",       "期間の回数",       "時間切れ", "練習日数",
    "最後の練習日", "合格したレベル", "今のレベル", "今のレベルの最高", "印"};
inline constexpr std::array<const char*, 11> kSummaryHeadings = {
    "番号", "名前", "学年", "レベル",   "回数",    "時間切れ",
    "最高", "平均", "合格", "最初の日", "最後の日"};

// A period of whole days, both ends included (day numbers as the results file counts them).
struct ReportPeriod {
  int32_t firstDay = 0;
  int32_t lastDay = 0;
};
// The seven days ending today.
ReportPeriod DefaultReportPeriod(double today);
// "2026-12-07〜2026-12-13".
std::string PeriodText(const ReportPeriod& period);
// "YYYY-MM-DD" of a day number.
std::string ReportDate(int32_t day);

// The pupils a report lists: the roster's listed pupils (so never one who left), those the grade
// filter passes and, when classText is given, those of that class (組), never a teacher (a name
// with 先生 or ★), in the order asked for. Every report, class print and pupil chooser for teachers
// chooses its pupils here.
std::vector<int> ReportPupils(const RosterTables& roster, std::string_view filterText,
                              std::string_view classText = {},
                              PupilOrder order = PupilOrder::kRoster);

// One pupil's line of the overview.
struct OverviewLine {
  int pupil = 0;
  std::string name;  // trimmed
  std::string grade;
  int gradeNumber = 0;             // the grade's number (PupilGradeNumber), for sorting by grade
  int runs = 0;                    // stored runs dated in the period, time-outs included
  int timeOuts = 0;                // of those, the time-outs
  int days = 0;                    // different days they lie on
  std::optional<int32_t> lastDay;  // the newest run on or before the period's end
  // The highest level cleared, 0 for none. A level is cleared when its clear requirements (as the
  // hub judges them, within the level's pass period) were met on some day up to the period's end.
  int clearedLevel = 0;
  int currentLevel = 0;                // the lowest level not cleared; the goal level at the goal
  bool atGoal = false;                 // the goal level is cleared
  std::optional<int32_t> currentBest;  // best time on the current level (seconds)
  // The best time on every level with a run that did not time out, up to the period's end.
  std::vector<std::pair<int, int32_t>> levelBests;
  bool noPractice = false;
  bool stuck = false;
  bool improved = false;

  std::string Marks() const;  // the marks joined by "・"
  // The eleven cells as the screen, the CSV and the PDF show them, in heading order.
  std::array<std::string, 11> Cells() const;
};

// One line of the report-card summary: a pupil's figures on one level in the period. A pupil
// without a run in the period has one line with the level and the figures empty.
struct SummaryLine {
  int pupil = 0;
  std::string name;
  std::string grade;
  int level = 0;  // 0: no run in the period
  int runs = 0;
  int timeOuts = 0;
  std::optional<int32_t> best;     // the fastest run that did not time out
  std::optional<int64_t> average;  // as the chart's average: runs below 1800 s, rounded down
  bool cleared = false;            // the level cleared, as the overview's lines count it
  std::optional<int32_t> firstDay;
  std::optional<int32_t> lastDay;

  std::array<std::string, 11> Cells() const;
};

// What a report is made for.
struct ReportRequest {
  std::string filterText;  // the grade filter ("全学年", "小４", …)
  ReportPeriod period;
  // Keep every run of the listed pupils for their sheets' charts (up to the period's end).
  bool keepRuns = false;
  // With keepRuns: when not empty, only these pupils' runs are kept (the sheets of a few pupils
  // chosen on the screen); the lines still cover every listed pupil.
  std::vector<int> sheetPupils;
  std::string classText;  // the class (NormalClassText), "" for every class
  PupilOrder order = PupilOrder::kRoster;
};

// Everything one reading of the results file gives.
struct ClassReport {
  ReportPeriod period;
  std::string filterText;
  std::string classText;
  std::vector<OverviewLine> lines;   // in the order asked for
  std::vector<SummaryLine> summary;  // roster order, then level
  // The listed pupils' runs on every level within the chart's days up to the period's end; only
  // when the request keeps runs.
  std::optional<ChartRecords> runs;
};

// Gathers the report's figures record by record, oldest first. Its memory depends on the number of
// listed pupils, not on the file (apart from the runs kept for the sheets).
class ReportGatherer {
 public:
  ReportGatherer(const LevelCatalogue& catalogue, const RosterTables& roster,
                 const ReportRequest& request);
  void Add(const ResultEntry& entry);
  // A piece of the results file: records × 44 bytes.
  void AddPiece(const unsigned char* bytes, size_t records);
  // The report; the kept runs move into it.
  ClassReport Finish();

 private:
  // Pass periods up to this many days keep their days in a ring inside the cell, so that a record
  // reaches no memory beyond its cell; longer ones in a vector beside it.
  static constexpr int kRingDays = 8;
  static_assert((kRingDays & (kRingDays - 1)) == 0);
  static constexpr int32_t kNoDay = INT32_MIN;
  // The days a vector window holds at its first run.
  static constexpr size_t kWindowRoom = 16;
  struct DayTally {
    int32_t day;
    uint32_t runs;  // counted runs (a file holds fewer records than this can count)
    int64_t points;
  };
  // What every run of a pupil on a level up to the period's end changes, kept in one cache line
  // (a record reaches this one place): the best time so far and the clear rule.
  struct alignas(64) Cell {
    int32_t bestSoFar = kNoBestTime;  // the fastest run so far that did not time out, file order
    // The days of the pass period ending on the newest day met, their counted runs and points
    // summed in windowRuns and windowPoints. A pass period of up to kRingDays whole days keeps
    // each day's runs and points in the ring, day D on place D mod kRingDays (the days of a
    // period lie on different places). A longer one keeps them in the cell's LongWindow, and so
    // does a ring whose day came to more runs or points than its place holds (wide).
    int32_t newest = kNoDay;
    uint32_t windowRuns = 0;  // a file holds fewer records than this can count
    // The clear rule over the runs so far: met within some pass period up to the period's end.
    bool cleared = false;
    // The places of the ring that hold a day of the window, a bit each; the others are free.
    uint8_t ringHeld = 0;
    bool wide = false;
    int64_t windowPoints = 0;
    std::array<uint8_t, kRingDays> ringRuns{};
    std::array<int32_t, kRingDays> ringPoints{};
  };
  static_assert(sizeof(Cell) == 64);
  // The days of a pass period longer than a ring: window[head..], oldest first (the days before
  // the head have left it).
  struct LongWindow {
    std::vector<DayTally> window;
    size_t head = 0;
  };
  // A pupil's figures on a level within the period.
  struct PeriodCell {
    int runs = 0;
    int timeOuts = 0;
    int counted = 0;  // runs the chart counts, for the average
    int64_t sum = 0;
    int32_t periodBest = kNoBestTime;  // the fastest run in the period that did not time out
    int32_t firstDay = -1;
    int32_t lastDay = -1;
    bool improved = false;
  };
  // How a level's clear rule is judged: never (a pass period that covers nothing), in the cell's
  // ring, or in the cell's LongWindow.
  enum class ClearWindow : uint8_t { kNone, kRing, kLong };
  // Where a run counts: its pupil's slot in pupils_ and its cell in cells_, periodCells_ and
  // longWindows_; cell -1 when it counts nowhere (a pupil not listed, a level not played).
  struct RunPlace {
    int32_t slot;
    int32_t cell;
  };
  RunPlace PlaceOfRun(int pupil, int level) const {
    if (static_cast<unsigned>(pupil) >= static_cast<unsigned>(kPupilSlots) ||
        static_cast<unsigned>(level) >= static_cast<unsigned>(kLevelSlots)) {
      return {-1, -1};
    }
    const int32_t slot = slotOf_[static_cast<size_t>(pupil)];
    const int32_t base = levelBase_[static_cast<size_t>(level)];
    return {slot, (slot | base) < 0 ? -1 : base + slot};
  }
  void Fold(RunPlace place, int level, double date, double time, int32_t seconds);
  // The figures of a run inside the period (few of a big file's runs): bestSoFar is the best
  // before this run.
  void FoldPeriod(size_t slot, size_t at, int32_t day, int32_t seconds, int32_t bestSoFar);
  void KeepRun(size_t slot, int level, double date, double time, int32_t seconds);
  void FoldClear(Cell& c, size_t at, int level, int32_t day, int32_t seconds);
  // The window's step for one run: false when the run is older than the window of the newest day
  // met (judged with those days already) and so counts nowhere.
  enum class RingStep : uint8_t { kStale, kJudge, kTooBig };
  // kTooBig: the run's day would hold more runs or points than its place can; the run is not
  // added (the days that left the window have left it).
  static RingStep SlideRing(Cell& c, int days, int32_t day, uint32_t run, int64_t points);
  // The ring's days into the cell's LongWindow, for good.
  void Widen(Cell& c, size_t at, int days);
  // The ring's place of a day: the day mod kRingDays (a power of two, so that the place of a day
  // before 0 is right too).
  static size_t RingPlace(int32_t day) { return static_cast<uint32_t>(day) % kRingDays; }
  static bool SlideLong(Cell& c, LongWindow& w, double days, int32_t day, uint32_t run,
                        int64_t points);
  // The place of a pupil's cell on a level in cells_, periodCells_ and longWindows_.
  size_t CellAt(size_t slot, int level) const {
    return static_cast<size_t>(level) * pupils_.size() + slot;
  }

  const LevelCatalogue& catalogue_;
  const RosterTables& roster_;
  ReportRequest request_;
  std::vector<int> pupils_;      // roster order
  std::vector<int32_t> slotOf_;  // by pupil number: index in pupils_, -1 when not listed
  // kLevelSlots × pupils_, level by level: a class working on one level at a time meets its
  // cells side by side.
  std::vector<Cell> cells_;
  std::vector<PeriodCell> periodCells_;
  std::vector<LongWindow> longWindows_;  // only when a level's pass period is longer than a ring
  // By slot: the newest day with a run up to the period's end (-1 for none), and the days of the
  // period with a run, each once.
  std::vector<int32_t> lastDays_;
  std::vector<std::vector<int32_t>> periodDays_;
  // The first cell of each of the catalogue's played levels, -1 for the levels not played.
  std::array<int32_t, kLevelSlots> levelBase_{};
  std::array<double, kLevelSlots> passDays_{};  // each level's pass period, whole days
  std::array<ClearWindow, kLevelSlots> clearWindows_{};
  // The days of each level's pass period when it fits a cell's ring (its days rounded up), else 0.
  std::array<int, kLevelSlots> ringDays_{};
  // The run points of the times below kPointsRow seconds on each played level, worked out once.
  static constexpr int32_t kPointsRow = 1024;
  std::vector<int32_t> pointsRows_;
  int32_t PointsOf(int level, int32_t seconds) const;
  std::optional<ChartRecords> runs_;
};

// Reads the results file once, in pieces, and makes the report. A missing results file is an
// empty one; a file that cannot be read fails with a Japanese message naming it. Defined beside
// the reading in steps (report_reading.h), whose steps it takes one after the other.
Result<ClassReport> ReadClassReport(const InstallationSettings& installation,
                                    const LevelCatalogue& catalogue, const RosterTables& roster,
                                    Services& services, const ReportRequest& request);

// The overview and the summary as CSV text: UTF-8 with a byte order mark, the headings, one row
// per line, every row ended by CR LF, the fields through the project's CSV field rule.
std::string OverviewCsv(const ClassReport& report);
// The grade filter and the class as a title shows them: "小４　1組".
std::string ReportScopeText(const ClassReport& report);
std::string SummaryCsv(const ClassReport& report);

}  // namespace numora
