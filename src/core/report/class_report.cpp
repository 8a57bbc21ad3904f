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
  periodCells_.resize(cells_.size());
  lastDays_.assign(pupils_.size(), -1);
  periodDays_.resize(pupils_.size());
  pointsRows_.resize(static_cast<size_t>(kLevelSlots) * kPointsRow);
  levelBase_[0] = -1;
  for (int level = 1; level < kLevelSlots; ++level) {
    const auto at = static_cast<size_t>(level);
    // Only the runs on the catalogue's levels count.
    levelBase_[at] = level <= catalogue.levelCount && IsPlayedLevel(level)
                         ? static_cast<int32_t>(CellAt(0, level))
                         : -1;
    // The pass period's first day counted back from a day D is D − days + 1 (PassPeriodStart).
    const double days = -PassPeriodStart(catalogue.standards[at].passPeriodDays, 0);
    passDays_[at] = days;
    if (!(days > 0) || std::isinf(days)) {
      clearWindows_[at] = ClearWindow::kNone;
    } else if (days <= kRingDays) {
      clearWindows_[at] = ClearWindow::kRing;
      ringDays_[at] = static_cast<int>(std::ceil(days));
    } else {
      clearWindows_[at] = ClearWindow::kLong;
      if (longWindows_.empty()) {
        longWindows_.resize(cells_.size());
      }
    }
    if (level <= catalogue.levelCount) {
      for (int32_t seconds = 0; seconds < kPointsRow; ++seconds) {
        pointsRows_[at * kPointsRow + static_cast<size_t>(seconds)] =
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
  const RunPlace place = PlaceOfRun(entry.pupilNumber, entry.level);
  if (place.cell >= 0) {
    Fold(place, entry.level, entry.runDate, entry.runTime, entry.seconds);
  }
}

void ReportGatherer::AddPiece(const unsigned char* bytes, size_t records) {
  // (The cells are not asked for ahead: a cell is one cache line, and the table of a thousand
  // pupils' levels mostly stays near; asking cost more than it saved.)
  for (size_t i = 0; i < records; ++i) {
    const unsigned char* in44 = bytes + i * kResultRecordSize;
    const int level = RecordLevel(in44);
    const RunPlace place = PlaceOfRun(RecordPupil(in44), level);
    if (place.cell >= 0) {
      Fold(place, level, RecordRunDate(in44), RecordRunTime(in44), RecordSeconds(in44));
    }
  }
}

// Every record of the file passes here: inlined into the readings, as are the clear rule's steps.
[[gnu::always_inline]] inline void ReportGatherer::Fold(RunPlace place, int level, double date,
                                                        double time, int32_t seconds) {
  // Only runs up to the end of the period; a damaged record, or one kept out of the figures on
  // purpose (a negative date), counts nowhere.
  if (!(date >= 0) || RecordDamage(date, time, seconds) != nullptr) [[unlikely]] {
    return;
  }
  // The date of a record that passed these checks is positive: dropping its fraction is its floor.
  const auto day = static_cast<int32_t>(date);
  if (day > request_.period.lastDay) {
    return;
  }
  const auto slot = static_cast<size_t>(place.slot);
  const auto at = static_cast<size_t>(place.cell);
  if (runs_) [[unlikely]] {
    KeepRun(slot, level, date, time, seconds);
  }
  lastDays_[slot] = std::max(lastDays_[slot], day);
  Cell& c = cells_[at];
  if (day >= request_.period.firstDay) [[unlikely]] {
    FoldPeriod(slot, at, day, seconds, c.bestSoFar);
  }
  if (!TimedOut(seconds)) {
    c.bestSoFar = std::min(c.bestSoFar, seconds);
  }
  if (!c.cleared) {
    FoldClear(c, at, level, day, seconds);
  }
}

void ReportGatherer::KeepRun(size_t slot, int level, double date, double time, int32_t seconds) {
  ResultEntry entry;
  entry.runDate = date;
  entry.runTime = time;
  entry.pupilNumber = static_cast<int16_t>(pupils_[slot]);
  entry.level = static_cast<int16_t>(level);
  entry.seconds = seconds;
  runs_->Add(entry);
}

void ReportGatherer::FoldPeriod(size_t slot, size_t at, int32_t day, int32_t seconds,
                                int32_t bestSoFar) {
  const bool timedOut = TimedOut(seconds);
  PeriodCell& pc = periodCells_[at];
  ++pc.runs;
  if (timedOut) {
    ++pc.timeOuts;
  }
  if (ChartCountsRun(seconds)) {
    ++pc.counted;
    pc.sum += seconds;
  }
  if (!timedOut) {
    pc.periodBest = std::min(pc.periodBest, seconds);
  }
  if (pc.firstDay < 0 || day < pc.firstDay) {
    pc.firstDay = day;
  }
  pc.lastDay = std::max(pc.lastDay, day);
  if (!timedOut && bestSoFar != kNoBestTime && seconds < bestSoFar) {
    pc.improved = true;
  }
  // Runs come mostly in date order: the day just added is the one met again.
  auto& days = periodDays_[slot];
  if ((days.empty() || days.back() != day) &&
      std::find(days.begin(), days.end(), day) == days.end()) {
    days.push_back(day);
  }
}

[[gnu::always_inline]] inline int32_t ReportGatherer::PointsOf(int level, int32_t seconds) const {
  if (seconds >= 0 && seconds < kPointsRow) {
    return pointsRows_[static_cast<size_t>(level) * kPointsRow + static_cast<size_t>(seconds)];
  }
  return RunPoints(catalogue_, level, seconds);
}

// The clear rule of the hub, judged on every day a run was made: the counted runs and the points
// of the level's pass period ending that day. Once met, the level stays cleared.
[[gnu::always_inline]] inline void ReportGatherer::FoldClear(Cell& c, size_t at, int level,
                                                             int32_t day, int32_t seconds) {
  const ClearWindow window = clearWindows_[static_cast<size_t>(level)];
  if (window == ClearWindow::kNone) {
    return;
  }
  const uint32_t run = CountsAsRun(seconds) ? 1 : 0;
  const int64_t points = PointsOf(level, seconds);
  const double days = passDays_[static_cast<size_t>(level)];
  bool judged = false;
  if (window == ClearWindow::kRing && !c.wide) {
    const int ringDays = ringDays_[static_cast<size_t>(level)];
    const RingStep step = SlideRing(c, ringDays, day, run, points);
    if (step == RingStep::kTooBig) [[unlikely]] {
      Widen(c, at, ringDays);
      judged = SlideLong(c, longWindows_[at], days, day, run, points);
    } else {
      judged = step == RingStep::kJudge;
    }
  } else {
    judged = SlideLong(c, longWindows_[at], days, day, run, points);
  }
  if (judged && MeetsClearRequirements(catalogue_, level, c.windowRuns, c.windowPoints)) {
    c.cleared = true;
    if (!longWindows_.empty()) {
      longWindows_[at] = LongWindow{};
    }
  }
}

void ReportGatherer::Widen(Cell& c, size_t at, int days) {
  if (longWindows_.empty()) {
    longWindows_.resize(cells_.size());
  }
  LongWindow& w = longWindows_[at];
  w = LongWindow{};
  w.window.reserve(kWindowRoom);
  // The held days, oldest first: the days of the window ending on the newest day.
  for (int64_t d = static_cast<int64_t>(c.newest) - days + 1; d <= c.newest; ++d) {
    const size_t place = RingPlace(static_cast<int32_t>(d));
    if ((c.ringHeld >> place & 1U) != 0) {
      w.window.push_back({static_cast<int32_t>(d), c.ringRuns[place], c.ringPoints[place]});
    }
  }
  c.ringHeld = 0;
  c.wide = true;
}

// The pass period ending on a day D holds the whole days after D − days, the last `days` (rounded
// up) days up to D.
[[gnu::always_inline]] inline ReportGatherer::RingStep ReportGatherer::SlideRing(Cell& c, int days,
                                                                                 int32_t day,
                                                                                 uint32_t run,
                                                                                 int64_t points) {
  if (day >= c.newest) {
    if (c.newest == kNoDay || static_cast<int64_t>(day) - c.newest >= days) {
      // The first run, or every day of the window has left it.
      c.ringHeld = 0;
      c.windowRuns = 0;
      c.windowPoints = 0;
    } else {
      // The days that leave, newest − days + 1 up to day − days, are fewer than `days` (none on
      // the newest day itself): the held places among theirs are taken out of the window and
      // freed.
      const auto leaving = static_cast<uint32_t>(day - c.newest);
      const uint32_t span = ((1U << leaving) - 1) << RingPlace(c.newest - days + 1);
      uint32_t left = (span | span >> kRingDays) & c.ringHeld;
      c.ringHeld = static_cast<uint8_t>(c.ringHeld & ~left);
      // At most one held day leaves at nearly every run: it is taken without a branch (a place
      // with nothing taken away when none leaves), any others after it.
      const size_t first = static_cast<size_t>(__builtin_ctz(left | 1U << kRingDays)) % kRingDays;
      const uint32_t out = left != 0 ? ~0U : 0U;
      c.windowRuns -= c.ringRuns[first] & out;
      c.windowPoints -= c.ringPoints[first] & static_cast<int32_t>(out);
      for (left &= left - 1; left != 0; left &= left - 1) {
        const auto at = static_cast<size_t>(__builtin_ctz(left));
        c.windowRuns -= c.ringRuns[at];
        c.windowPoints -= c.ringPoints[at];
      }
    }
    c.newest = day;
  } else if (day <= c.newest - days) {
    return RingStep::kStale;
  }
  // A free place starts the day's tallies afresh.
  const size_t at = RingPlace(day);
  const auto bit = static_cast<uint8_t>(1U << at);
  const bool held = (c.ringHeld & bit) != 0;
  const uint32_t dayRuns = (held ? c.ringRuns[at] : 0U) + run;
  const int64_t dayPoints = (held ? c.ringPoints[at] : 0) + points;
  if (dayRuns > UINT8_MAX || dayPoints < INT32_MIN || dayPoints > INT32_MAX) {
    return RingStep::kTooBig;
  }
  c.ringHeld = static_cast<uint8_t>(c.ringHeld | bit);
  c.ringRuns[at] = static_cast<uint8_t>(dayRuns);
  c.ringPoints[at] = static_cast<int32_t>(dayPoints);
  c.windowRuns += run;
  c.windowPoints += points;
  return RingStep::kJudge;
}

// The window's live days are window[head..]: days leaving it only move the head, and the room
// before the head is taken back when the vector is full, so that a record costs no allocation and
// no moving of the days once the window has found its size.
bool ReportGatherer::SlideLong(Cell& c, LongWindow& w, double days, int32_t day, uint32_t run,
                               int64_t points) {
  auto& window = w.window;
  const int32_t newest = window.empty() ? day : std::max(window.back().day, day);
  if (day <= newest - days) {
    return false;
  }
  if (!window.empty() && window.back().day == day) {
    window.back().runs += run;
    window.back().points += points;
  } else {
    if (w.head > 0 && window.size() == window.capacity()) {
      window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(w.head));
      w.head = 0;
    }
    if (window.empty() || window.back().day < day) {
      if (window.capacity() == 0) {
        window.reserve(kWindowRoom);
      }
      window.push_back({day, run, points});
    } else {
      auto at = std::upper_bound(window.begin() + static_cast<std::ptrdiff_t>(w.head), window.end(),
                                 day, [](int32_t d, const DayTally& t) { return d < t.day; });
      window.insert(at, {day, run, points});
    }
  }
  c.windowRuns += run;
  c.windowPoints += points;
  while (w.head < window.size() && window[w.head].day <= newest - days) {
    c.windowRuns -= window[w.head].runs;
    c.windowPoints -= window[w.head].points;
    ++w.head;
  }
  if (w.head == window.size()) {
    window.clear();
    w.head = 0;
  }
  return true;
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
    const int32_t lastDay = lastDays_[slot];
    OverviewLine line;
    line.pupil = pupil;
    line.name = TrimSpaces(roster_.names[static_cast<size_t>(pupil)]);
    line.grade = TrimSpaces(roster_.grades[static_cast<size_t>(pupil)]);
    line.gradeNumber = PupilGradeNumber(roster_, pupil);
    line.days = static_cast<int>(periodDays_[slot].size());
    if (lastDay >= 0) {
      line.lastDay = lastDay;
    }
    // A run in the seven days ending the period's end.
    line.noPractice = !(lastDay >= 0 && lastDay > request_.period.lastDay - kNoPracticeDays);
    std::array<bool, kLevelSlots> cleared{};
    bool anyRun = false;
    for (int level = 1; level <= levelCount; ++level) {
      const Cell& figures = cells_[CellAt(slot, level)];
      const PeriodCell& c = periodCells_[CellAt(slot, level)];
      cleared[static_cast<size_t>(level)] = figures.cleared;
      line.runs += c.runs;
      line.timeOuts += c.timeOuts;
      line.improved = line.improved || c.improved;
      if (cleared[static_cast<size_t>(level)]) {
        line.clearedLevel = level;
      }
      if (figures.bestSoFar != kNoBestTime) {
        line.levelBests.emplace_back(level, figures.bestSoFar);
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
      const size_t current = CellAt(slot, line.currentLevel);
      if (cells_[current].bestSoFar != kNoBestTime) {
        line.currentBest = cells_[current].bestSoFar;
      }
      line.stuck = !line.atGoal && periodCells_[current].runs >= kStuckRuns;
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
