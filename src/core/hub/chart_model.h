#pragma once

// The personal time chart: for one pupil and a set of levels, one band per level with the pupil's
// runs as points (red for each new personal best, blue otherwise), the bests joined by lines, the
// axes, and beside them the statistics block comparing the pupil with the whole school. The chart
// is a display list that knows no window or printer: positions are in the band's own units, so a
// screen, a printed page and an SVG file all draw the same list.
//
// Units: x counts half target widths (f = W / 2), y counts band heights (C, the band's height
// times H) from the top of the band; texts marked fromPageTop count from the top of the page
// instead. A band's top and height are fractions of the page height. On the screen a band is a
// third of it (tops 0.05, 0.35, 0.65) and a fourth level starts a new page; on paper (A4 portrait)
// up to four bands share a page (0.3 of it each, 0.225 when there are four). Text positions are
// the top-left corner of the text. Font sizes are points.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/hub/score_lists.h"
#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/installation/table_sizes.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/records/sentinels.h"
#include "core/records/statistics_tables.h"
#include "core/roster/roster_tables.h"

namespace numora {

// Colours of the points (&H00BBGGRR).
inline constexpr uint32_t kChartBestColour = 0x0000FF;     // red: a new personal best
inline constexpr uint32_t kChartOtherColour = 0xFF0000;    // blue: any other run
inline constexpr uint32_t kChartInkColour = 0x000000;      // axes, rules and texts
inline constexpr uint32_t kChartRuleColour = 0x808080;     // the rule between bands
inline constexpr uint32_t kChartTimeOutColour = 0x0080C0;  // dark orange: a run that ran out
// Runs of this many seconds and more are not plotted and count in no figure.
inline constexpr int32_t kChartSlowestPlotted = 1800;
// Only records newer than this many days are charted.
inline constexpr int kChartDays = 3650;
// The base font size of the charts (points).
inline constexpr double kChartFontSize = 6;
inline constexpr double kChartPointWidth = 5;  // diameter of a point, in screen pixels
inline constexpr double kChartStepWidth = 3;   // width of the lines joining the bests

// The legend line that explains the marks after a rank in the statistics block.
inline constexpr const char* kChartRankMarksLegend =
    "順位のあとの印　●＝この生徒　①〜⑥＝小学１〜６年　Ⅰ〜Ⅲ＝中学１〜３年"
    "　（順位は全員の中での順位）";

// A run counts in the chart's figures (count, sum, average, the time scale) and is plotted when it
// took less than kChartSlowestPlotted seconds.
bool ChartCountsRun(int32_t seconds);
// The chart's average of counted runs: their sum divided by their count, rounded down; 0 for none.
int64_t ChartAverageSeconds(int64_t sum, int runs);

// Where a chart is drawn: the screen's surface and paper differ in the title size and the line
// step of the statistics block.
enum class ChartTarget { kScreen, kPaper };

struct ChartPoint {
  double x = 0;
  double y = 0;
  uint32_t colour = kChartOtherColour;
  bool newBest = false;
  int run = 0;  // the run index k, 1..n
  int32_t seconds = 0;
  double date = 0;
};

// A run that timed out (or took kChartSlowestPlotted seconds or more): a cross on the top edge of
// the time axis, between the plotted runs it came between.
struct ChartTimeOut {
  double x = 0;
  double y = 0;
  double date = 0;
};
inline constexpr double kChartTimeOutSize = 6;  // width of the cross, in screen pixels

enum class ChartLineRole { kAxis, kRule, kBestStep };

struct ChartLine {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  uint32_t colour = kChartInkColour;
  double width = 1;  // screen pixels
  ChartLineRole role = ChartLineRole::kAxis;
};

struct ChartText {
  double x = 0;
  double y = 0;
  std::string text;
  double fontSize = kChartFontSize;
  uint32_t colour = kChartInkColour;
  bool fromPageTop = false;  // y counts band heights from the top of the page
  // The statistics block's lines are laid out on half-width cells (their blanks align columns).
  bool cells = false;
};

// One level's band and the figures it shows.
struct ChartBand {
  int level = 0;
  int page = 0;                      // 0-based
  double top = 0;                    // fraction of the page height
  double height = 1.0 / 3;           // C, a fraction of the page height
  int scale = 10;                    // the time axis' top, seconds
  int runs = 0;                      // n: the pupil's charted runs
  int64_t runSum = 0;                // S
  int32_t slowest = 0;               // M
  int schoolRuns = 0;                // sn
  int64_t schoolSum = 0;             // sS
  int32_t schoolBest = kNoBestTime;  // sb
  std::string timeRankText;
  std::string pointsRankText;
  int32_t pointsTotal = 0;
  int schoolPointsPupils = 0;
  int64_t schoolPointsSum = 0;
  std::vector<std::string> statistics;  // the block's lines as shown, in order
  std::vector<ChartPoint> points;
  std::vector<ChartTimeOut> timeOuts;
  std::vector<ChartLine> lines;
  std::vector<ChartText> texts;
};

struct Chart {
  int pupil = 0;
  std::string pupilName;  // trimmed
  int pages = 0;
  std::vector<ChartBand> bands;
  // What a printed page carries besides its bands, one entry per page (paper only): the school's
  // name and the print date at the top, the legend of the points and the line at the bottom.
  // Positions count from the top of the page (top 0) in page heights (height 1).
  std::vector<ChartBand> pageMarks;
};

// What a chart is built from besides the state groups (roster, level names, title, statistics).
struct ChartRequest {
  int pupil = 0;            // the pupil charted
  int currentPupil = 0;     // the pupil at the hub, marked "●" in the rankings
  std::vector<int> levels;  // levels to chart, drawn in ascending order
  std::string filterText;   // grade filter, as in the hub's grade box
  int rankingKind = 1;      // points ranking: 1 cumulative, 2 today's
  double now = 0;
  ChartTarget target = ChartTarget::kScreen;
  // On paper: printed at the top of every page, and the word for the whole school in the
  // statistics block ("学校全体" when the name ends in 学校, else "塾全体").
  std::string schoolName;
  // The ranks in the statistics block; off where others' standing must not be shown. A pupil
  // without a run on a level has no rank there either way.
  bool showRanks = true;
};

// The statistics block speaks of a school ("学校全体", "(学校平均)") when the installation's
// name ends in 学校 (小学校, 中学校, ...), and of a cram school ("塾全体", "(塾平均)") otherwise,
// an unnamed installation included.
bool ChartSchoolIsASchool(const std::string& schoolName);

// Which pupils' runs a reading of the results file keeps: one pupil's on every level (a chart on
// the screen, the personal time view), or every pupil's on the charted levels (a class's charts).
// The school's figures of every level are gathered either way.
struct ChartScope {
  double now = 0;
  bool everyPupil = false;
  int pupil = 0;            // the pupil kept when not everyPupil
  std::vector<int> levels;  // the levels kept when everyPupil
  // With everyPupil: when not empty, only these pupils' runs are kept (the school's figures still
  // count every pupil).
  std::vector<int> pupils;
  static ChartScope ForPupil(const ChartRequest& request);
  static ChartScope ForAll(const ChartRequest& request);
};

// One run kept for the chart.
struct ChartRun {
  double date = 0;
  double time = 0;  // time of day
  int32_t seconds = 0;
  int level = 0;
};

// The school's runs of one level below 1800 seconds: count, sum and the fastest.
struct ChartSchoolLevel {
  int runs = 0;
  int64_t sum = 0;
  int32_t best = kNoBestTime;
};

// What the chart needs of the results file, gathered record by record (oldest first) from the
// records within the chart's 3650 days: the school's figures of every level, where the last
// record of each level lies, and the runs of the pupils in scope. Its size grows with those runs,
// not with the file.
class ChartRecords {
 public:
  explicit ChartRecords(const ChartScope& scope);
  // Folds in one record, or a piece of the file (records × 44 bytes).
  void Add(const ResultEntry& e);
  void AddPiece(const unsigned char* bytes, size_t records);

  const ChartSchoolLevel& School(int level) const;
  // The date of the last record (in file order, of any pupil) on levels 1..levelCount; none when
  // there is no such record.
  std::optional<double> LastDate(int levelCount) const;
  // The runs of a pupil in scope in file order, time-outs included; none for any other pupil.
  const std::vector<ChartRun>& RunsOf(int pupil) const;
  double From() const { return from_; }

 private:
  void Fold(uint64_t order, double date, int pupil, int level, int32_t seconds, double time);

  ChartScope scope_;
  double from_ = 0;
  uint64_t levelMask_ = 0;        // the levels whose runs are kept (every pupil)
  std::vector<char> keptPupils_;  // by pupil number, when only some pupils' runs are kept
  uint64_t added_ = 0;
  std::array<ChartSchoolLevel, kLevelSlots> school_{};
  std::array<uint64_t, kLevelSlots> lastRecord_{};  // 1-based order of a level's last record
  std::array<double, kLevelSlots> lastDate_{};
  std::vector<ChartRun> ownRuns_;                 // the one pupil's
  std::vector<std::vector<ChartRun>> pupilRuns_;  // by pupil number, every pupil
  std::vector<ChartRun> none_;
};

// A reading of the records for the chart. When the results file cannot be read, the records of
// the last statistics rebuild are used instead and failure says so, with the file's path, for the
// window or the command to tell the user; nothing is lost. The failure is a kConflict one when
// another program copy held the file: worth reading again later.
struct ChartReading {
  ChartRecords records;
  std::optional<Failure> failure;
};

// Reads the results file once, in pieces of about a megabyte, keeping what the scope asks for.
ChartReading ReadChartRecords(const InstallationSettings& installation,
                              const StatisticsTables& stats, Services& services,
                              const ChartScope& scope);

// The ranks and points a chart's statistics block shows, from the hub's rankings of each level
// (over every listed pupil, with the grade filter and points ranking of the request). Built once
// for any number of charted pupils; the statistics tables of the state must be rebuilt first.
struct ChartLevelRanking {
  std::vector<RankingRow> times;
  std::vector<RankingRow> points;
  int schoolPointsPupils = 0;  // listed pupils with points above 0
  int64_t schoolPointsSum = 0;
};
struct ChartRankings {
  std::array<ChartLevelRanking, kLevelSlots> levels;
};
ChartRankings BuildChartRankings(const RosterTables& roster, const StatisticsTables& stats,
                                 const std::vector<int>& levels, const ChartRequest& request);

// Builds the chart. On paper, levels the pupil never ran within the chart's days are left out
// (all requested levels stay when the pupil ran none of them), and every page gets its page
// marks. The records must keep the request's pupil and levels.
Chart BuildChart(const LevelCatalogue& catalogue, const RosterTables& roster,
                 const ChartRecords& records, const ChartRankings& rankings,
                 const ChartRequest& request);
// The same with the rankings built for this chart alone.
Chart BuildChart(const LevelCatalogue& catalogue, const RosterTables& roster,
                 const StatisticsTables& stats, const ChartRecords& records,
                 const ChartRequest& request);
// The same from a list of records (oldest first).
Chart BuildChart(const LevelCatalogue& catalogue, const RosterTables& roster,
                 const StatisticsTables& stats, const std::vector<ResultEntry>& records,
                 const ChartRequest& request);

// The personal time view: the pupil's own runs on every level (index 1..levelCount; index 0
// unused) within 3650 days, as "YYYY/MM/DD HH:MM:SS  47秒" (time-outs without the time), in
// date order. Nothing is listed for a pupil that the grade filter does not pass. The records must
// keep the pupil's runs on every level.
std::vector<std::vector<std::string>> BuildPersonalRunLists(const LevelCatalogue& catalogue,
                                                            const RosterTables& roster,
                                                            const ChartRecords& records, double now,
                                                            int pupil,
                                                            const std::string& filterText);
// The same from a list of records (oldest first).
std::vector<std::vector<std::string>> BuildPersonalRunLists(const LevelCatalogue& catalogue,
                                                            const RosterTables& roster,
                                                            const std::vector<ResultEntry>& records,
                                                            double now, int pupil,
                                                            const std::string& filterText);

// One line of the chart panel's roster list and the pupil it stands for.
struct ChartRosterRow {
  int pupil = 0;
  std::string text;  // grade label + " /  " + name + "/" + pupil number
};

// The roster list of the chart panel, read from the roster file once more: every pupil of status
// 0, in list order. The names, birth years and grades of the state are updated; the ranking
// members (the listed pupils of the selection screen) stay as they are. notice receives the
// roster's problems ("" when none).
std::vector<ChartRosterRow> ChartRosterLines(const InstallationSettings& installation,
                                             RosterTables& roster, double today,
                                             std::string& notice);

}  // namespace numora
