#include "core/hub/chart_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/hub/score_lists.h"
#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/installation/table_sizes.h"
#include "core/platform/collation.h"
#include "core/platform/dates.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"
#include "core/records/results_file.h"
#include "core/records/sentinels.h"
#include "core/records/statistics_tables.h"
#include "core/roster/roster.h"
#include "core/roster/roster_tables.h"

namespace numora {

namespace {

// The statistics block's fixed texts.
constexpr std::string_view kCountHead = "回数\u3000\u3000\u3000\u3000\u3000\u3000\u3000";
constexpr std::string_view kTimeHead = "タイム  \u3000\u3000 \u3000    本人 / ";
constexpr std::string_view kRankHead = "\u3000\u3000順位\u3000\u3000\u3000\u3000";
constexpr std::string_view kBestHead = "\u3000\u3000最高\u3000\u3000\u3000\u3000";
constexpr std::string_view kAverageHead = "\u3000\u3000平均\u3000\u3000\u3000\u3000";
constexpr std::string_view kPointsHead = "ポイント  \u3000\u3000\u3000";
constexpr std::string_view kEarnedHead = "\u3000\u3000獲得ポイント";
constexpr std::string_view kSchoolPointsHead =
    "\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000/";
constexpr std::string_view kSchoolPointsFoot =
    "\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000 (";
constexpr std::string_view kSchoolSuffix = "学校";

// Band layout (band heights C from the band's top, half widths f).
constexpr double kAxisLeft = 0.2;
constexpr double kAxisRight = 0.9;
constexpr double kAxisBottom = 0.8;
constexpr double kAxisTop = 0.1;
constexpr double kPlotWidth = 0.7;   // the runs spread over 0.2 f .. 0.9 f
constexpr double kPlotHeight = 0.7;  // 0 s at 0.8 C, the scale at 0.1 C
constexpr double kStatisticsLeft = 1.05;
constexpr double kStatisticsTop = 0.05;
constexpr double kScreenLineStep = 0.08;
constexpr double kPaperLineStep = 0.06;
constexpr double kZeroLabelTop = 0.79;
// Two texts in the base size stacked one above the other: the text's height and a gap, so that
// a best's time and its date, or two labels at the value axis, never touch.
constexpr double kLabelStep = 0.06;
constexpr double kAxisWidth = 2;
constexpr double kRuleWidth = 1;
// The screen shows three bands of a third of its height. Paper is A4 portrait with up to four
// bands a page: three take 0.3 of the page each, four 0.225 each, so that a pupil of every level
// gets one page, charts filling it.
constexpr int kScreenBandsPerPage = 3;
constexpr int kPaperBandsPerPage = 4;
constexpr double kBandsTop = 0.05;
constexpr double kBandStep = 0.3;
constexpr double kFullPageBandStep = 0.225;
constexpr int kMaxScale = 1000;

// A number written with digit placeholders only: no leading zeros, and 0 shows as nothing.
std::string Digits(int64_t v) {
  return v == 0 ? std::string() : std::to_string(v);
}

// A number right-aligned in width characters. A number longer than the width is shown whole
// rather than cut to its last digits (1234 runs must not read as 234).
std::string RightNumber(int64_t v, size_t width) {
  const std::string digits = Digits(v);
  return digits.size() > width ? digits : AlignRight(digits, width);
}

// A quotient rounded half away from zero, as the number format rounds it.
int64_t RoundedQuotient(int64_t sum, int64_t count) {
  return count == 0 ? 0
                    : static_cast<int64_t>(
                          std::llround(static_cast<double>(sum) / static_cast<double>(count)));
}

bool InChartLevels(int level, int levelCount) {
  return level >= 1 && level <= levelCount;
}

// Whether the pupil has any run, time-outs included, on the level within the chart's days.
bool RanLevel(const ChartRecords& records, int pupil, int level, double from) {
  const std::vector<ChartRun>& runs = records.RunsOf(pupil);
  return std::any_of(runs.begin(), runs.end(),
                     [&](const ChartRun& r) { return r.level == level && r.date > from; });
}

// The time and points statistics of one level from the hub's rankings: the rank fields of the
// pupil's rows (with the pupil's mark as the chart's hub shows it) and the school's points. A
// pupil with neither a best time nor points on the level has no rank: a last place among those
// who never played says nothing about the child.
void RankFigures(const RosterTables& roster, const ChartRankings& rankings,
                 const ChartRequest& request, ChartBand& band) {
  const ChartLevelRanking& ranking = rankings.levels[static_cast<size_t>(band.level)];
  const std::string mark = PupilMark(roster, request.pupil, request.currentPupil);
  const RankingRow* time = nullptr;
  const RankingRow* points = nullptr;
  for (const RankingRow& row : ranking.times) {
    if (row.pupil == request.pupil) {
      time = &row;
      break;
    }
  }
  for (const RankingRow& row : ranking.points) {
    if (row.pupil == request.pupil) {
      points = &row;
      break;
    }
  }
  const bool played = (time != nullptr && time->bestTime < kNoBestTime) ||
                      (points != nullptr && points->totalPoints > 0);
  const bool ranked = request.showRanks && played;
  if (time != nullptr && ranked) {
    band.timeRankText = time->rankText + mark;
  }
  if (points != nullptr) {
    band.pointsRankText = ranked ? points->rankText + mark : std::string();
    band.pointsTotal = points->totalPoints;
  }
  band.schoolPointsPupils = ranking.schoolPointsPupils;
  band.schoolPointsSum = ranking.schoolPointsSum;
}

ChartText Text(double x, double y, std::string text, double fontSize) {
  ChartText t;
  t.x = x;
  t.y = y;
  t.text = std::move(text);
  t.fontSize = fontSize;
  return t;
}

ChartLine Line(double x1, double y1, double x2, double y2, ChartLineRole role) {
  ChartLine l;
  l.x1 = x1;
  l.y1 = y1;
  l.x2 = x2;
  l.y2 = y2;
  l.role = role;
  if (role == ChartLineRole::kAxis) {
    l.width = kAxisWidth;
  } else if (role == ChartLineRole::kRule) {
    l.width = kRuleWidth;
    l.colour = kChartRuleColour;
  } else {
    l.width = kChartStepWidth;
    l.colour = kChartBestColour;
  }
  return l;
}

// A best's date, shortened to month/day when its year equals that of the best before it.
std::string BestDate(const std::vector<const ChartPoint*>& bests, size_t j) {
  std::string date = FormatShortDate(bests[j]->date);
  if (j > 0 && LeftChars(date, 5) == LeftChars(FormatShortDate(bests[j - 1]->date), 5)) {
    return RightChars(date, 5);
  }
  return date;
}

void BuildBand(const LevelCatalogue& catalogue, const RosterTables& roster,
               const ChartRecords& records, const ChartRequest& request, bool pupilPasses,
               ChartBand& band) {
  const double from = request.now - kChartDays;
  const int levelCount = catalogue.levelCount;
  const double base = kChartFontSize;
  const bool paper = request.target == ChartTarget::kPaper;

  // The school's figures and the pupil's runs of the level. Runs of 1800 s and more (time-outs
  // included) are left out of every figure and never plotted.
  const ChartSchoolLevel& schoolRuns = records.School(band.level);
  band.schoolRuns = schoolRuns.runs;
  band.schoolSum = schoolRuns.sum;
  band.schoolBest = schoolRuns.best;
  std::vector<const ChartRun*> runs;
  // The time-outs, each with the number of plotted runs before it.
  std::vector<std::pair<int, const ChartRun*>> timeOuts;
  for (const ChartRun& r : records.RunsOf(request.pupil)) {
    if (r.date <= from || r.level != band.level) {
      continue;
    }
    if (!ChartCountsRun(r.seconds)) {
      timeOuts.emplace_back(band.runs, &r);
      continue;
    }
    ++band.runs;
    band.runSum += r.seconds;
    band.slowest = std::max(band.slowest, r.seconds);
    runs.push_back(&r);
  }
  const std::optional<double> lastDate = records.LastDate(levelCount);
  band.scale = std::min(kMaxScale, 10 * (band.slowest / 10 + 1));

  // Name (first band of a page), axes, the rule above the band and the title.
  const bool firstOnPage = band.top < 0.08;
  if (firstOnPage) {
    ChartText name =
        Text(0.01, 0.02, TrimSpaces(roster.names[static_cast<size_t>(request.pupil)]), 3 * base);
    name.fromPageTop = true;
    band.texts.push_back(std::move(name));
  }
  // A rule separates the band from the one above it.
  if (!firstOnPage) {
    band.lines.push_back(Line(0, 0, 2, 0, ChartLineRole::kRule));
  }
  band.lines.push_back(Line(kAxisLeft, kAxisBottom, kAxisRight, kAxisBottom, ChartLineRole::kAxis));
  band.lines.push_back(Line(kAxisLeft, kAxisBottom, kAxisLeft, kAxisTop, ChartLineRole::kAxis));
  band.texts.push_back(
      Text(0.7, 0.01, catalogue.title + " " + catalogue.levelNames[static_cast<size_t>(band.level)],
           2 * base));

  // The runs that pass the grade filter, in file order; a run faster than every earlier one is a
  // new best.
  if (pupilPasses) {
    int32_t best = 0;
    int k = 0;
    for (const ChartRun* r : runs) {
      ++k;
      ChartPoint p;
      p.run = k;
      p.seconds = r->seconds;
      p.date = r->date;
      p.x = kPlotWidth * k / band.runs + kAxisLeft;
      p.y = kAxisBottom - kPlotHeight * r->seconds / band.scale;
      p.newBest = k == 1 || r->seconds < best;
      if (p.newBest) {
        best = r->seconds;
      }
      p.colour = p.newBest ? kChartBestColour : kChartOtherColour;
      band.points.push_back(p);
    }
  }
  // Time-outs stand on the top edge of the time axis, half-way between the runs they came between
  // (spread evenly over the axis when no run was plotted).
  if (pupilPasses) {
    const auto count = static_cast<double>(timeOuts.size());
    for (size_t i = 0; i < timeOuts.size(); ++i) {
      ChartTimeOut mark;
      const double share = band.runs > 0 ? (timeOuts[i].first + 0.5) / band.runs
                                         : (static_cast<double>(i) + 1) / (count + 1);
      mark.x = kAxisLeft + kPlotWidth * std::clamp(share, 0.0, 1.0);
      mark.y = kAxisTop;
      mark.date = timeOuts[i].second->date;
      band.timeOuts.push_back(mark);
    }
  }
  std::vector<const ChartPoint*> bests;
  for (const ChartPoint& p : band.points) {
    if (p.newBest) {
      bests.push_back(&p);
    }
  }

  // The statistics block.
  const std::string bestText =
      bests.empty() ? std::string() : std::to_string(bests.back()->seconds) + "秒";
  const double step = paper ? kPaperLineStep : kScreenLineStep;
  double y = kStatisticsTop;
  auto add = [&](std::string line, bool shown, double at) {
    if (shown) {
      ChartText t = Text(kStatisticsLeft, at, line, 1.5 * base);
      t.cells = true;
      band.texts.push_back(t);
      band.statistics.push_back(std::move(line));
    }
  };
  auto next = [&](std::string line, bool shown = true) {
    add(std::move(line), shown, y);
    y += step;
  };
  next(std::string(kCountHead) + RightNumber(band.runs, 3) + "回");
  const bool school = ChartSchoolIsASchool(request.schoolName);
  next(std::string(kTimeHead) + (school ? "学校全体" : "塾全体"));
  next(std::string(kRankHead) + AlignRight(band.timeRankText, 5) + "位");
  next(std::string(kBestHead) + AlignRight(bestText, 6) + " /" + RightNumber(band.schoolBest, 5) +
       "秒");
  next(std::string(kAverageHead) + RightNumber(ChartAverageSeconds(band.runSum, band.runs), 5) +
           "秒" + " /" + RightNumber(RoundedQuotient(band.schoolSum, band.schoolRuns), 5) + "秒",
       band.runs > 0);
  next(std::string(kPointsHead));
  next(std::string(kRankHead) + AlignRight(band.pointsRankText, 5) + "位");
  next(std::string(kEarnedHead) + RightNumber(band.pointsTotal, 5) + "点");
  const double line9 = y;
  next(std::string(kSchoolPointsHead) +
           RightNumber(RoundedQuotient(band.schoolPointsSum, band.schoolPointsPupils), 5) + "点",
       band.schoolPointsPupils > 0);
  // The caption of the school's average points stands under its "/": in the block's size, so
  // that its leading blanks take the same cells as those of the line above, and a whole line
  // step below it, where it cannot run into the figure.
  add(std::string(kSchoolPointsFoot) + (school ? "学校平均)" : "塾平均)"), true, line9 + step);

  // The bests: joined in order, the scale, and their times and dates.
  if (bests.empty()) {
    return;
  }
  if (lastDate.has_value() && !band.points.empty()) {
    band.texts.push_back(
        Text(band.points.back().x - 0.025, 0.815, FormatShortDate(*lastDate), base));
  }
  for (size_t j = 1; j < bests.size(); ++j) {
    band.lines.push_back(
        Line(bests[j - 1]->x, bests[j - 1]->y, bests[j]->x, bests[j]->y, ChartLineRole::kBestStep));
  }
  band.texts.push_back(Text(0.12, kZeroLabelTop, "0秒", base));
  band.texts.push_back(Text(0.12, kAxisTop, std::to_string(band.scale) + "秒", base));
  const ChartPoint& first = *bests.front();
  // The first best's time stands at the value axis at its height, kept clear of the scale's
  // "0秒" and top texts so that neither hides the other.
  band.texts.push_back(
      Text(0.12, std::clamp(first.y - 0.01, kAxisTop + kLabelStep, kZeroLabelTop - kLabelStep),
           std::to_string(first.seconds) + "秒", base));
  band.texts.push_back(Text(first.x - 0.025, 0.815, FormatShortDate(first.date), base));
  const size_t b = bests.size();
  if (b > 5) {
    for (size_t j = 3; j <= b - 2; j += 3) {
      const ChartPoint& p = *bests[j - 1];
      band.texts.push_back(Text(p.x - 0.025, p.y + 0.01, std::to_string(p.seconds) + "秒", base));
      band.texts.push_back(
          Text(p.x - 0.025, p.y + 0.01 + kLabelStep, BestDate(bests, j - 1), base));
    }
  }
  const ChartPoint& last = *bests.back();
  band.texts.push_back(
      Text(last.x - 0.025, last.y + 0.04, std::to_string(last.seconds) + "秒", base));
  band.texts.push_back(
      Text(last.x - 0.025, last.y + 0.04 + kLabelStep, BestDate(bests, b - 1), base));
}

// Page marks: the school and the print date at the top right, the legend at the foot of the
// page. The marks' heights count in page heights (their band is the whole page), their widths in
// half page widths like the bands'.
constexpr double kMarksLeft = 1.35;
constexpr double kMarksTop = 0.006;
constexpr double kMarksStep = 0.014;
constexpr double kLegendTop = 0.955;  // under the last band, which ends at 0.95 of the page
constexpr double kLegendFont = 1.5;   // times the base size
constexpr double kLegendLeft = 0.1;
constexpr double kLegendGap = 14;  // points between two items of the legend
// A4 portrait in points, as printed and as the SVG's page.
constexpr double kPaperWidthPoints = 595.28;
constexpr double kPaperHeightPoints = 841.89;
// A page without a chart: the name stands where a first band's does, the sentence below it.
constexpr double kNoRunLeft = 0.01;
constexpr double kNoRunNameTop = 0.02 * kBandStep;
constexpr double kNoRunTextTop = 0.07;
constexpr const char* kChartNoRunText = "まだ練習の記録がありません。";

// The marks of a page without a chart (a pupil with no run): the school and the date, then the
// pupil's name where a first band puts it and a sentence in place of the charts.
ChartBand NoRunPageMarks(const ChartRequest& request, const std::string& pupilName) {
  ChartBand marks;
  marks.top = 0;
  marks.height = 1;
  const double size = kLegendFont * kChartFontSize;
  if (!request.schoolName.empty()) {
    marks.texts.push_back(Text(kMarksLeft, kMarksTop, request.schoolName, size));
  }
  marks.texts.push_back(
      Text(kMarksLeft, kMarksTop + kMarksStep, "印刷日 " + FormatShortDate(request.now), size));
  marks.texts.push_back(Text(kNoRunLeft, kNoRunNameTop, pupilName, 3 * kChartFontSize));
  marks.texts.push_back(Text(kNoRunLeft, kNoRunTextTop, kChartNoRunText, 2 * kChartFontSize));
  return marks;
}

ChartBand PageMarks(const ChartRequest& request, int page) {
  ChartBand marks;
  marks.page = page;
  marks.top = 0;
  marks.height = 1;
  const double size = kLegendFont * kChartFontSize;
  const double halfWidth = kPaperWidthPoints / 2;
  // The legend's points and line stand at the middle of its texts.
  const double middle = kLegendTop + size / 2 / kPaperHeightPoints;
  if (!request.schoolName.empty()) {
    marks.texts.push_back(Text(kMarksLeft, kMarksTop, request.schoolName, size));
  }
  marks.texts.push_back(
      Text(kMarksLeft, kMarksTop + kMarksStep, "印刷日 " + FormatShortDate(request.now), size));
  // The items one after the other, each as wide as its text (the legend's texts are all
  // full-width), in points from the page's left edge.
  double x = kLegendLeft * halfWidth;
  auto text = [&](const char* caption) {
    marks.texts.push_back(Text(x / halfWidth, kLegendTop, caption, size));
    x += static_cast<double>(CharCount(caption)) * size + kLegendGap;
  };
  ChartPoint best;
  best.x = (x + 3) / halfWidth;
  best.y = middle;
  best.colour = kChartBestColour;
  best.newBest = true;
  marks.points.push_back(best);
  x += 10;
  text("自己ベスト更新");
  ChartPoint other;
  other.x = (x + 3) / halfWidth;
  other.y = middle;
  other.colour = kChartOtherColour;
  marks.points.push_back(other);
  x += 10;
  text("そのほかの回");
  marks.lines.push_back(
      Line(x / halfWidth, middle, (x + 16) / halfWidth, middle, ChartLineRole::kBestStep));
  x += 21;
  text("それまでの自己ベスト（赤い点をつないだ線）");
  ChartTimeOut timeOut;
  timeOut.x = (x + 3) / halfWidth;
  timeOut.y = middle;
  marks.timeOuts.push_back(timeOut);
  x += 10;
  text("時間切れ（グラフの上の端）");
  if (request.showRanks) {
    marks.texts.push_back(Text(kLegendLeft, kLegendTop + kMarksStep, kChartRankMarksLegend, size));
  }
  return marks;
}

}  // namespace

bool ChartCountsRun(int32_t seconds) {
  return seconds < kChartSlowestPlotted;
}

int64_t ChartAverageSeconds(int64_t sum, int runs) {
  return runs > 0 ? sum / runs : 0;
}

bool ChartSchoolIsASchool(const std::string& schoolName) {
  const std::string name = TrimWideBlanks(TrimSpaces(schoolName));
  return name.size() >= kSchoolSuffix.size() &&
         name.compare(name.size() - kSchoolSuffix.size(), kSchoolSuffix.size(), kSchoolSuffix) == 0;
}

ChartScope ChartScope::ForPupil(const ChartRequest& request) {
  ChartScope scope;
  scope.now = request.now;
  scope.pupil = request.pupil;
  return scope;
}

ChartScope ChartScope::ForAll(const ChartRequest& request) {
  ChartScope scope;
  scope.now = request.now;
  scope.everyPupil = true;
  scope.levels = request.levels;
  return scope;
}

ChartRecords::ChartRecords(const ChartScope& scope) : scope_(scope), from_(scope.now - kChartDays) {
  if (scope_.everyPupil) {
    pupilRuns_.resize(kPupilSlots);
    if (!scope_.pupils.empty()) {
      keptPupils_.assign(kPupilSlots, 0);
      for (int pupil : scope_.pupils) {
        if (IsPupilNumber(pupil)) {
          keptPupils_[static_cast<size_t>(pupil)] = 1;
        }
      }
    }
    for (int level : scope_.levels) {
      if (IsPlayedLevel(level)) {
        levelMask_ |= uint64_t{1} << level;
      }
    }
  }
}

void ChartRecords::Add(const ResultEntry& e) {
  Fold(++added_, e.runDate, e.pupilNumber, e.level, e.seconds, e.runTime);
}

// order is the record's place in the reading (1-based).
inline void ChartRecords::Fold(uint64_t order, double date, int pupil, int level, int32_t seconds,
                               double time) {
  if (!(date > from_) || !IsPlayedLevel(level)) {
    return;
  }
  const auto l = static_cast<size_t>(level);
  lastRecord_[l] = order;
  lastDate_[l] = date;
  if (seconds < kChartSlowestPlotted) {
    ChartSchoolLevel& school = school_[l];
    ++school.runs;
    school.sum += seconds;
    if (seconds < school.best) {
      school.best = seconds;
    }
  }
  if (!IsPupilNumber(pupil)) {
    return;
  }
  if (scope_.everyPupil) {
    if ((levelMask_ >> level & 1U) != 0 &&
        (keptPupils_.empty() || keptPupils_[static_cast<size_t>(pupil)] != 0)) {
      pupilRuns_[static_cast<size_t>(pupil)].push_back({date, time, seconds, level});
    }
  } else if (pupil == scope_.pupil) {
    ownRuns_.push_back({date, time, seconds, level});
  }
}

void ChartRecords::AddPiece(const unsigned char* bytes, size_t records) {
  // The count is kept in a local while the piece is folded in: the loop then stores nothing per
  // record but what the record changes.
  uint64_t added = added_;
  for (size_t i = 0; i < records; ++i) {
    const unsigned char* in44 = bytes + i * kResultRecordSize;
    Fold(++added, RecordRunDate(in44), RecordPupil(in44), RecordLevel(in44), RecordSeconds(in44),
         RecordRunTime(in44));
  }
  added_ = added;
}

const ChartSchoolLevel& ChartRecords::School(int level) const {
  return school_[static_cast<size_t>(IsLevelSlot(level) ? level : 0)];
}

std::optional<double> ChartRecords::LastDate(int levelCount) const {
  uint64_t last = 0;
  double date = 0;
  for (int level = 1; level <= levelCount && IsPlayedLevel(level); ++level) {
    const auto l = static_cast<size_t>(level);
    if (lastRecord_[l] > last) {
      last = lastRecord_[l];
      date = lastDate_[l];
    }
  }
  if (last == 0) {
    return std::nullopt;
  }
  return date;
}

const std::vector<ChartRun>& ChartRecords::RunsOf(int pupil) const {
  if (scope_.everyPupil) {
    return IsPupilNumber(pupil) ? pupilRuns_[static_cast<size_t>(pupil)] : none_;
  }
  return pupil == scope_.pupil ? ownRuns_ : none_;
}

ChartReading ReadChartRecords(const InstallationSettings& installation,
                              const StatisticsTables& stats, Services& services,
                              const ChartScope& scope) {
  // About a megabyte at a time: the memory of a reading does not grow with the file.
  constexpr uint32_t kPieceRecords = (1U << 20) / kResultRecordSize;
  ChartReading reading{ChartRecords(scope), std::nullopt};
  std::vector<unsigned char> piece;
  const std::string path = ResultsFilePath(installation);
  const ResultsOutcome done = RetryOnResultsFile(
      path, services, kReaderRetry, ResultsAccess::Read,
      [&](ResultsFile& file, uint32_t count) -> Result<void> {
        // Each attempt starts afresh: a file shortened while being read (another copy deleted a
        // record) is read again from its first record.
        reading.records = ChartRecords(scope);
        piece.resize(static_cast<size_t>(std::min(count, kPieceRecords)) * kResultRecordSize);
        for (uint32_t first = 1; first <= count;) {
          const uint32_t n = std::min(kPieceRecords, count - first + 1);
          Result<void> s = RereadWhenShortened(file.ReadAt(
              ResultRecordOffset(first), piece.data(), static_cast<size_t>(n) * kResultRecordSize));
          if (!s) {
            return s;
          }
          reading.records.AddPiece(piece.data(), n);
          first += n;
        }
        return {};
      });
  if (!done.status) {
    // The chart then shows the records of the last statistics rebuild.
    reading.records = ChartRecords(scope);
    const int32_t kept = std::min<int32_t>(stats.resultEntryCount, kMaxResultEntries);
    for (int32_t i = 1; i <= kept; ++i) {
      reading.records.Add(stats.resultEntries[static_cast<size_t>(i)]);
    }
    // Another program copy holding the file stays a conflict, for a caller that reads again
    // later.
    const FailureKind kind = done.status.failure().kind == FailureKind::kConflict
                                 ? FailureKind::kConflict
                                 : FailureKind::kFailed;
    reading.failure = Failure{kind,
                              "成績累積データを読めませんでした。前回読んだ成績で表示します。\n" +
                                  path + "（" + done.status.failure().message + "）",
                              done.status.failure().systemError};
  }
  return reading;
}

ChartRankings BuildChartRankings(const RosterTables& roster, const StatisticsTables& stats,
                                 const std::vector<int>& levels, const ChartRequest& request) {
  ChartRankings rankings;
  ListOptions options;
  options.currentPupil = request.currentPupil;
  options.filterText = request.filterText;
  for (int level : levels) {
    if (!IsPlayedLevel(level)) {
      continue;
    }
    ChartLevelRanking& ranking = rankings.levels[static_cast<size_t>(level)];
    options.viewMode = kHubTimeView;
    options.rankingKind = kCumulativeRanking;
    ranking.times = BuildRankingRows(roster, stats, level, options);
    options.viewMode = kHubPointsView;
    options.rankingKind = request.rankingKind == kTodayRanking ? kTodayRanking : kCumulativeRanking;
    ranking.points = BuildRankingRows(roster, stats, level, options);
    ranking.schoolPointsPupils = 0;
    ranking.schoolPointsSum = 0;
    for (const RankingRow& row : ranking.points) {
      if (row.totalPoints > 0) {
        ++ranking.schoolPointsPupils;
        ranking.schoolPointsSum += row.totalPoints;
      }
    }
  }
  return rankings;
}

Chart BuildChart(const LevelCatalogue& catalogue, const RosterTables& roster,
                 const ChartRecords& records, const ChartRankings& rankings,
                 const ChartRequest& request) {
  Chart chart;
  chart.pupil = request.pupil;
  if (!IsPupilNumber(request.pupil)) {
    return chart;
  }
  chart.pupilName = TrimSpaces(roster.names[static_cast<size_t>(request.pupil)]);
  std::vector<int> levels;
  for (int level : request.levels) {
    if (IsPlayedLevel(level) && level <= catalogue.levelCount) {
      levels.push_back(level);
    }
  }
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  const bool paper = request.target == ChartTarget::kPaper;
  if (paper) {
    // A parent reads only the levels the pupil has played; empty axes would say nothing.
    std::vector<int> ran;
    for (int level : levels) {
      if (RanLevel(records, request.pupil, level, request.now - kChartDays)) {
        ran.push_back(level);
      }
    }
    if (ran.empty() && !levels.empty()) {
      // A pupil without a run: one page that says so in words, not empty axes without a rank.
      chart.pages = 1;
      chart.pageMarks.push_back(NoRunPageMarks(request, chart.pupilName));
      return chart;
    }
    levels = std::move(ran);
  }
  const bool pupilPasses =
      GradeFilterPasses(request.filterText, PupilGradeNumber(roster, request.pupil));
  for (size_t i = 0; i < levels.size(); ++i) {
    ChartBand band;
    band.level = levels[i];
    const int perPage = paper ? kPaperBandsPerPage : kScreenBandsPerPage;
    const int slot = static_cast<int>(i) % perPage;
    band.page = static_cast<int>(i) / perPage;
    // A page of four bands on paper makes them lower; the screen's bands are always a third.
    const int onPage =
        std::min<int>(perPage, static_cast<int>(levels.size()) - band.page * perPage);
    const double step = onPage > kScreenBandsPerPage ? kFullPageBandStep : kBandStep;
    band.height = paper ? step : 1.0 / kScreenBandsPerPage;
    band.top = kBandsTop + step * slot;
    RankFigures(roster, rankings, request, band);
    BuildBand(catalogue, roster, records, request, pupilPasses, band);
    chart.bands.push_back(std::move(band));
  }
  chart.pages = chart.bands.empty() ? 0 : chart.bands.back().page + 1;
  if (paper) {
    for (int page = 0; page < chart.pages; ++page) {
      chart.pageMarks.push_back(PageMarks(request, page));
    }
  }
  return chart;
}

Chart BuildChart(const LevelCatalogue& catalogue, const RosterTables& roster,
                 const StatisticsTables& stats, const ChartRecords& records,
                 const ChartRequest& request) {
  return BuildChart(catalogue, roster, records,
                    BuildChartRankings(roster, stats, request.levels, request), request);
}

Chart BuildChart(const LevelCatalogue& catalogue, const RosterTables& roster,
                 const StatisticsTables& stats, const std::vector<ResultEntry>& records,
                 const ChartRequest& request) {
  ChartRecords gathered(ChartScope::ForPupil(request));
  for (const ResultEntry& e : records) {
    gathered.Add(e);
  }
  return BuildChart(catalogue, roster, stats, gathered, request);
}

std::vector<std::vector<std::string>> BuildPersonalRunLists(const LevelCatalogue& catalogue,
                                                            const RosterTables& roster,
                                                            const ChartRecords& records, double now,
                                                            int pupil,
                                                            const std::string& filterText) {
  const int levelCount = std::clamp<int>(catalogue.levelCount, 0, kLastLevel);
  std::vector<std::vector<std::string>> lists(static_cast<size_t>(levelCount) + 1);
  if (!IsPupilNumber(pupil) || !GradeFilterPasses(filterText, PupilGradeNumber(roster, pupil))) {
    return lists;
  }
  const double from = now - kChartDays;
  for (const ChartRun& r : records.RunsOf(pupil)) {
    if (!(r.date > from) || !InChartLevels(r.level, levelCount)) {
      continue;
    }
    std::string line =
        RightChars(FormatShortDate(r.date), 10) + " " + RightChars(FormatTimeOfDay(r.time), 10);
    if (r.seconds < 90000) {
      line += Time5(r.seconds);
    }
    lists[static_cast<size_t>(r.level)].push_back(std::move(line));
  }
  for (auto& lines : lists) {
    SortListLines(lines);
  }
  return lists;
}

std::vector<std::vector<std::string>> BuildPersonalRunLists(const LevelCatalogue& catalogue,
                                                            const RosterTables& roster,
                                                            const std::vector<ResultEntry>& records,
                                                            double now, int pupil,
                                                            const std::string& filterText) {
  ChartScope scope;
  scope.now = now;
  scope.pupil = pupil;
  ChartRecords gathered(scope);
  for (const ResultEntry& e : records) {
    gathered.Add(e);
  }
  return BuildPersonalRunLists(catalogue, roster, gathered, now, pupil, filterText);
}

std::vector<ChartRosterRow> ChartRosterLines(const InstallationSettings& installation,
                                             RosterTables& roster, double today,
                                             std::string& notice) {
  // The ranking members stay those of the selection screen; only the names, birth years and
  // grades are read anew. Pupils of status 2 stay off this list.
  const std::vector<int> order = roster.order;
  const int count = roster.count;
  InstallationSettings withoutStatusTwo = installation;
  withoutStatusTwo.rosterStatusTwoActive = false;
  const RosterReading reading = ReadRoster(withoutStatusTwo, roster, today);
  roster.order = order;
  roster.count = count;
  notice = RosterNotice(reading);
  std::vector<ChartRosterRow> rows;
  for (const RosterEntry& e : reading.listed) {
    rows.push_back({e.pupilNumber, roster.grades[static_cast<size_t>(e.pupilNumber)] + " /  " +
                                       TrimSpaces(e.name) + "/" + std::to_string(e.pupilNumber)});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const ChartRosterRow& a, const ChartRosterRow& b) {
    return ListLineLess(a.text, b.text);
  });
  return rows;
}

}  // namespace numora
