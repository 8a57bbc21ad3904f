#include "core/report/class_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/hub/chart_model.h"
#include "core/hub/score_lists.h"
#include "core/installation/table_sizes.h"
#include "core/platform/csv.h"
#include "core/platform/dates.h"
#include "core/platform/utf8_text.h"
#include "core/records/record_checks.h"
#include "core/records/result_record.h"
#include "core/records/results_store.h"
#include "core/records/scoring.h"
#include "core/records/sentinels.h"
#include "core/roster/class_file.h"
#include "core/roster/roster.h"

namespace numora {

namespace {

constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

bool TimedOut(int32_t seconds) {
  return seconds >= kShownAsTimeOutFrom;
}

std::string Number(int64_t v) {
  return std::to_string(v);
}

std::string OptionalDay(const std::optional<int32_t>& day) {
  return day ? ReportDate(*day) : std::string();
}

template <size_t N>
std::string CsvRow(const std::array<std::string, N>& cells) {
  std::string row;
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) {
      row += ',';
    }
    row += CsvField(cells[i]);
  }
  return row + "\r\n";
}

template <size_t N>
std::string CsvHeading(const std::array<const char*, N>& headings) {
  std::array<std::string, N> cells;
  for (size_t i = 0; i < N; ++i) {
    cells[i] = headings[i];
  }
  return std::string(kUtf8Bom) + CsvRow(cells);
}

}  // namespace

ReportPeriod DefaultReportPeriod(double today) {
  const auto last = static_cast<int32_t>(std::floor(today));
  return {last - (kDefaultReportDays - 1), last};
}

std::string ReportDate(int32_t day) {
  const CivilDate d = ToCivil(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string PeriodText(const ReportPeriod& period) {
  return ReportDate(period.firstDay) + "〜" + ReportDate(period.lastDay);
}

std::vector<int> ReportPupils(const RosterTables& roster, std::string_view filterText,
                              std::string_view classText, PupilOrder order) {
  std::vector<int> pupils;
  for (int k = 1; k <= roster.count && k < static_cast<int>(roster.order.size()); ++k) {
    const int pupil = roster.order[static_cast<size_t>(k)];
    if (!IsPupilNumber(pupil) || IsTeacher(roster.names[static_cast<size_t>(pupil)]) ||
        !GradeFilterPasses(filterText, PupilGradeNumber(roster, pupil)) ||
        (!classText.empty() && roster.classes[static_cast<size_t>(pupil)].classText != classText)) {
      continue;
    }
    if (std::find(pupils.begin(), pupils.end(), pupil) == pupils.end()) {
      pupils.push_back(pupil);
    }
  }
  SortPupils(roster, order, pupils);
  return pupils;
}

std::string ReportScopeText(const ClassReport& report) {
  return report.filterText + (report.classText.empty() ? "" : "　" + ClassLabel(report.classText));
}

std::string OverviewLine::Marks() const {
  std::string marks;
  auto add = [&](bool on, const char* mark) {
    if (on) {
      marks += (marks.empty() ? "" : kMarkJoin) + std::string(mark);
    }
  };
  add(noPractice, kMarkNoPractice);
  add(stuck, kMarkStuck);
  add(improved, kMarkImproved);
  return marks;
}

std::array<std::string, 11> OverviewLine::Cells() const {
  return {Number(pupil),
          name,
          grade,
          Number(runs),
          Number(timeOuts),
          Number(days),
          OptionalDay(lastDay),
          clearedLevel > 0 ? Number(clearedLevel) : std::string(),
          atGoal ? std::string(kGoalReached) : Number(currentLevel),
          currentBest ? Number(*currentBest) : std::string(),
          Marks()};
}

std::array<std::string, 11> SummaryLine::Cells() const {
  const bool played = level > 0;
  return {Number(pupil),
          name,
          grade,
          played ? Number(level) : std::string(),
          Number(runs),
          Number(timeOuts),
          best ? Number(*best) : std::string(),
          average ? Number(*average) : std::string(),
          cleared ? std::string(kClearedMark) : std::string(),
          OptionalDay(firstDay),
          OptionalDay(lastDay)};
}

ReportGatherer::ReportGatherer(const LevelCatalogue& catalogue, const RosterTables& roster,
                               const ReportRequest& request)
    : catalogue_(catalogue),
      roster_(roster),
      request_(request),
      pupils_(ReportPupils(roster, request.filterText, request.classText, request.order)),
      slotOf_(kPupilSlots, -1) {
  for (size_t i = 0; i < pupils_.size(); ++i) {
    slotOf_[static_cast<size_t>(pupils_[i])] = static_cast<int32_t>(i);
  }
  cells_.resize(pupils_.size() * kLevelSlots);
  pupilFigures_.resize(pupils_.size());
  pointsRows_.resize(static_cast<size_t>(kLevelSlots) * kPointsRow);
  for (int level = 1; level < kLevelSlots; ++level) {
    // The pass period's first day counted back from a day D is D − days + 1 (PassPeriodStart).
    passDays_[static_cast<size_t>(level)] =
        -PassPeriodStart(catalogue.standards[static_cast<size_t>(level)].passPeriodDays, 0);
    if (level <= catalogue.levelCount) {
      for (int32_t seconds = 0; seconds < kPointsRow; ++seconds) {
        pointsRows_[static_cast<size_t>(level) * kPointsRow + static_cast<size_t>(seconds)] =
            RunPoints(catalogue, level, seconds);
      }
    }
  }
  if (request.keepRuns) {
    ChartScope scope;
    scope.now = request.period.lastDay;
    scope.everyPupil = true;
    for (int level = 1; level <= catalogue.levelCount && IsPlayedLevel(level); ++level) {
      scope.levels.push_back(level);
    }
    scope.pupils = request.sheetPupils.empty() ? pupils_ : request.sheetPupils;
    runs_.emplace(scope);
  }
}

void ReportGatherer::Add(const ResultEntry& entry) {
  Fold(entry.runDate, entry.pupilNumber, entry.level, entry.seconds, entry.runTime);
}

void ReportGatherer::AddPiece(const unsigned char* bytes, size_t records) {
  for (size_t i = 0; i < records; ++i) {
    const unsigned char* in44 = bytes + i * kResultRecordSize;
    Fold(RecordRunDate(in44), RecordPupil(in44), RecordLevel(in44), RecordSeconds(in44),
         RecordRunTime(in44));
  }
}

void ReportGatherer::Fold(double date, int pupil, int level, int32_t seconds, double time) {
  // Only the listed pupils' runs on the catalogue's levels, up to the end of the period; a damaged
  // record, or one kept out of the figures on purpose (a negative date), counts nowhere.
  if (!IsPupilNumber(pupil) || level < 1 || level > catalogue_.levelCount ||
      !IsPlayedLevel(level)) {
    return;
  }
  const int32_t slot = slotOf_[static_cast<size_t>(pupil)];
  if (slot < 0 || !(date >= 0) || RecordDamage(date, time, seconds) != nullptr) {
    return;
  }
  const auto day = static_cast<int32_t>(std::floor(date));
  const ReportPeriod& period = request_.period;
  if (day > period.lastDay) {
    return;
  }
  if (runs_) {
    ResultEntry entry;
    entry.runDate = date;
    entry.runTime = time;
    entry.pupilNumber = static_cast<int16_t>(pupil);
    entry.level = static_cast<int16_t>(level);
    entry.seconds = seconds;
    runs_->Add(entry);
  }
  Pupil& p = pupilFigures_[static_cast<size_t>(slot)];
  Cell& c = CellOf(static_cast<size_t>(slot), level);
  p.lastDay = std::max(p.lastDay, day);
  if (day > period.lastDay - kNoPracticeDays) {
    p.recent = true;
  }
  const bool timedOut = TimedOut(seconds);
  if (day >= period.firstDay) {
    ++c.runs;
    if (timedOut) {
      ++c.timeOuts;
    }
    if (ChartCountsRun(seconds)) {
      ++c.counted;
      c.sum += seconds;
    }
    if (!timedOut) {
      c.periodBest = std::min(c.periodBest, seconds);
    }
    if (c.firstDay < 0 || day < c.firstDay) {
      c.firstDay = day;
    }
    c.lastDay = std::max(c.lastDay, day);
    if (!timedOut && c.bestSoFar != kNoBestTime && seconds < c.bestSoFar) {
      c.improved = true;
    }
    // Runs come mostly in date order: the day just added is the one met again.
    auto& days = p.days;
    if ((days.empty() || days.back() != day) &&
        std::find(days.begin(), days.end(), day) == days.end()) {
      days.push_back(day);
    }
  }
  if (!timedOut) {
    c.bestSoFar = std::min(c.bestSoFar, seconds);
  }
  FoldClear(c, level, day, seconds);
}

int32_t ReportGatherer::PointsOf(int level, int32_t seconds) const {
  if (seconds >= 0 && seconds < kPointsRow) {
    return pointsRows_[static_cast<size_t>(level) * kPointsRow + static_cast<size_t>(seconds)];
  }
  return RunPoints(catalogue_, level, seconds);
}

// The clear rule of the hub, judged on every day a run was made: the counted runs and the points
// of the level's pass period ending that day. Once met, the level stays cleared.
void ReportGatherer::FoldClear(Cell& c, int level, int32_t day, int32_t seconds) const {
  const double days = passDays_[static_cast<size_t>(level)];
  if (c.cleared || !(days > 0) || std::isinf(days)) {
    return;
  }
  const int64_t run = CountsAsRun(seconds) ? 1 : 0;
  const int64_t points = PointsOf(level, seconds);
  auto& window = c.window;
  const int32_t newest = window.empty() ? day : std::max(window.back().day, day);
  if (day <= newest - days) {
    return;  // older than the pass period of the newest day met: judged with those days already
  }
  if (!window.empty() && window.back().day == day) {
    window.back().runs += run;
    window.back().points += points;
  } else if (window.empty() || window.back().day < day) {
    window.push_back({day, run, points});
  } else {
    auto at = std::upper_bound(window.begin(), window.end(), day,
                               [](int32_t d, const Cell::DayTally& t) { return d < t.day; });
    window.insert(at, {day, run, points});
  }
  c.windowRuns += run;
  c.windowPoints += points;
  while (!window.empty() && window.front().day <= newest - days) {
    c.windowRuns -= window.front().runs;
    c.windowPoints -= window.front().points;
    window.erase(window.begin());
  }
  if (MeetsClearRequirements(catalogue_, level, c.windowRuns, c.windowPoints)) {
    c.cleared = true;
    std::vector<Cell::DayTally>().swap(window);
  }
}

ClassReport ReportGatherer::Finish() {
  ClassReport report;
  report.period = request_.period;
  report.filterText = request_.filterText;
  report.classText = request_.classText;
  const int levelCount = std::min<int>(catalogue_.levelCount, kLastLevel);
  const int goal = catalogue_.finalLevel;
  for (size_t slot = 0; slot < pupils_.size(); ++slot) {
    const int pupil = pupils_[slot];
    const Pupil& p = pupilFigures_[slot];
    OverviewLine line;
    line.pupil = pupil;
    line.name = TrimSpaces(roster_.names[static_cast<size_t>(pupil)]);
    line.grade = TrimSpaces(roster_.grades[static_cast<size_t>(pupil)]);
    line.gradeNumber = PupilGradeNumber(roster_, pupil);
    line.days = static_cast<int>(p.days.size());
    if (p.lastDay >= 0) {
      line.lastDay = p.lastDay;
    }
    line.noPractice = !p.recent;
    std::array<bool, kLevelSlots> cleared{};
    bool anyRun = false;
    for (int level = 1; level <= levelCount; ++level) {
      const Cell& c = CellOf(slot, level);
      cleared[static_cast<size_t>(level)] = c.cleared;
      line.runs += c.runs;
      line.timeOuts += c.timeOuts;
      line.improved = line.improved || c.improved;
      if (cleared[static_cast<size_t>(level)]) {
        line.clearedLevel = level;
      }
      if (c.bestSoFar != kNoBestTime) {
        line.levelBests.emplace_back(level, c.bestSoFar);
      }
      if (c.runs == 0) {
        continue;
      }
      anyRun = true;
      SummaryLine s;
      s.pupil = pupil;
      s.name = line.name;
      s.grade = line.grade;
      s.level = level;
      s.runs = c.runs;
      s.timeOuts = c.timeOuts;
      if (c.periodBest != kNoBestTime) {
        s.best = c.periodBest;
      }
      if (c.counted > 0) {
        s.average = ChartAverageSeconds(c.sum, c.counted);
      }
      s.cleared = cleared[static_cast<size_t>(level)];
      s.firstDay = c.firstDay;
      s.lastDay = c.lastDay;
      report.summary.push_back(std::move(s));
    }
    if (!anyRun) {
      SummaryLine s;
      s.pupil = pupil;
      s.name = line.name;
      s.grade = line.grade;
      report.summary.push_back(std::move(s));
    }
    line.atGoal = IsPlayedLevel(goal) && goal <= levelCount && cleared[static_cast<size_t>(goal)];
    line.currentLevel = line.atGoal ? goal : 0;
    for (int level = 1; level <= levelCount && line.currentLevel == 0; ++level) {
      if (!cleared[static_cast<size_t>(level)]) {
        line.currentLevel = level;
      }
    }
    if (line.currentLevel == 0) {
      line.currentLevel = levelCount;  // every level cleared but a goal beyond them
    }
    if (line.currentLevel > 0) {
      const Cell& current = CellOf(slot, line.currentLevel);
      if (current.bestSoFar != kNoBestTime) {
        line.currentBest = current.bestSoFar;
      }
      line.stuck = !line.atGoal && current.runs >= kStuckRuns;
    }
    report.lines.push_back(std::move(line));
  }
  report.runs = std::move(runs_);
  runs_.reset();
  return report;
}

std::string OverviewCsv(const ClassReport& report) {
  std::string csv = CsvHeading(kOverviewHeadings);
  for (const OverviewLine& line : report.lines) {
    csv += CsvRow(line.Cells());
  }
  return csv;
}

std::string SummaryCsv(const ClassReport& report) {
  std::string csv = CsvHeading(kSummaryHeadings);
  for (const SummaryLine& line : report.summary) {
    csv += CsvRow(line.Cells());
  }
  return csv;
}

}  // namespace numora
