/*
 * Builds the class overview's row order, chart levels and caption, and keeps the screen's state
 * between readings. OverviewTable holds the request for the next reading, the last ClassReport and
 * the current sort. rows_ maps each displayed row to an index into report_.lines, and SortOverview
 * rebuilds it whenever Show or SortBy changes either the lines or the sort. Row, RowOfPupil and
 * PupilsOf all read through rows_, so they follow the current sort; PupilsOf maps back to roster
 * order.
 */
#include "core/report/overview_table.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <string>
#include <utility>

#include "core/platform/collation.h"
#include "core/report/class_report.h"
#include "core/roster/roster.h"

namespace numora {

namespace {

// A line's sort key in one column: a number (names compare by text instead); empty for an empty
// cell.
std::optional<int64_t> NumberKey(const OverviewLine& line, int column) {
  // Every column from 0 to 10 except 1 maps to one field here; column 1 (the name) and any other
  // column give no number, so callers must handle column 1 separately.
  switch (column) {
    case 0:
      return line.pupil;
    case 2:
      return line.gradeNumber;
    case 3:
      return line.runs;
    case 4:
      return line.timeOuts;
    case 5:
      return line.days;
    case 6:
      return line.lastDay ? std::optional<int64_t>(*line.lastDay) : std::nullopt;
    case 7:
      return line.clearedLevel > 0 ? std::optional<int64_t>(line.clearedLevel) : std::nullopt;
    case 8:
      // The goal is keyed as INT_MAX so that it sorts after any real level number; this column is
      // never empty.
      return line.atGoal ? INT_MAX : line.currentLevel;
    case 9:
      return line.currentBest ? std::optional<int64_t>(*line.currentBest) : std::nullopt;
    case 10: {
      // What the marks ask of the teacher: a pupil who has not practised first, then one who is
      // stuck, then one who improved.
      if (!line.noPractice && !line.stuck && !line.improved) {
        return std::nullopt;
      }
      // Each mark that is present adds nothing, and each absent one adds a weight of 4, 2 or 1.
      // For example, a pupil with only "improved" gets 4+2+0 = 6, and one with no practice who is
      // also stuck gets 0+0+1 = 1, so ascending order lists the no-practice pupil first.
      return (line.noPractice ? 0 : 4) + (line.stuck ? 0 : 2) + (line.improved ? 0 : 1);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

// Out-of-range columns, including the −1 of roster order, give the identity order 0, 1, 2 ….
std::vector<size_t> SortOverview(const std::vector<OverviewLine>& lines, const OverviewSort& sort) {
  std::vector<size_t> rows(lines.size());
  std::iota(rows.begin(), rows.end(), size_t{0});
  if (sort.column < 0 || sort.column >= kOverviewColumns) {
    return rows;
  }
  const int column = sort.column;
  // -1: a before b, 0: alike, 1: b before a, in ascending order, empty cells aside.
  auto compare = [column](const OverviewLine& a, const OverviewLine& b) {
    if (column == 1) {
      return ListLineLess(a.name, b.name) ? -1 : ListLineLess(b.name, a.name) ? 1 : 0;
    }
    // These dereferences rely on the sort's comparator calling compare only after it has ruled out
    // an empty cell on either line.
    const int64_t x = *NumberKey(a, column);
    const int64_t y = *NumberKey(b, column);
    return x < y ? -1 : x > y ? 1 : 0;
  };
  auto empty = [column](const OverviewLine& line) {
    return column != 1 && !NumberKey(line, column).has_value();
  };
  // The sort is stable, and descending flips the comparison rather than reversing the result, so
  // lines that compare alike keep roster order in both directions.
  std::stable_sort(rows.begin(), rows.end(), [&](size_t i, size_t j) {
    const OverviewLine& a = lines[i];
    const OverviewLine& b = lines[j];
    const bool ea = empty(a);
    const bool eb = empty(b);
    if (ea || eb) {
      // This is true only for a filled cell against an empty one. Two empty cells compare alike
      // and keep roster order, and descending has no effect on them.
      return !ea && eb;  // empty cells last, in roster order
    }
    const int c = compare(a, b);
    return sort.descending ? c > 0 : c < 0;
  });
  return rows;
}

std::vector<int> OverviewChartLevels(const OverviewLine& line, int levelCount) {
  // top is at least 1, so the clamp below has a valid range even when levelCount is 0.
  const int top = std::max(levelCount, 1);
  std::vector<int> levels{std::clamp(line.currentLevel, 1, top)};
  for (const auto& best : line.levelBests) {
    if (best.first >= 1 && best.first <= top) {
      levels.push_back(best.first);
    }
  }
  // For example, current level 5 with bests at levels 1–4 gives {1,2,3,4,5}, and the trim below
  // keeps {3,4,5}. Bests above top are already dropped.
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  // The highest levels are kept: the front of the sorted list is erased.
  if (levels.size() > kOverviewChartLevels) {
    levels.erase(levels.begin(), levels.end() - static_cast<std::ptrdiff_t>(kOverviewChartLevels));
  }
  return levels;
}

OverviewTable::OverviewTable(double today) {
  request_.filterText = kAllGrades;
  request_.period = DefaultReportPeriod(today);
}

Result<void> OverviewTable::SetPeriod(int32_t firstDay, int32_t lastDay) {
  if (firstDay > lastDay) {
    return Failure{FailureKind::kRefused, "期間の初めの日（" + ReportDate(firstDay) +
                                              "）が終わりの日（" + ReportDate(lastDay) +
                                              "）より後になっています。日付を選び直してください。"};
  }
  request_.period = {firstDay, lastDay};
  return {};
}

void OverviewTable::SetFilter(const std::string& filterText) {
  request_.filterText = filterText;
}

void OverviewTable::SetClass(const std::string& classText) {
  request_.classText = classText;
}

void OverviewTable::SetOrder(PupilOrder order) {
  request_.order = order;
}

void OverviewTable::Show(ClassReport report) {
  report_ = std::move(report);
  // The new lines are sorted with the sort that is already set, so a new reading keeps the column
  // the teacher chose.
  rows_ = SortOverview(report_.lines, sort_);
}

void OverviewTable::SortBy(int column) {
  const bool valid = column >= 0 && column < kOverviewColumns;
  // A new column starts ascending. The same column goes ascending, then descending, then resets.
  if (valid && sort_.column != column) {
    sort_ = {column, false};
  } else if (valid && !sort_.descending) {
    sort_.descending = true;
  } else {
    sort_ = {};  // a third click, or no column: roster order
  }
  // The rows are rebuilt even on a reset, so rows_ goes back to roster order.
  rows_ = SortOverview(report_.lines, sort_);
}

std::optional<size_t> OverviewTable::RowOfPupil(int pupil) const {
  // This searches in display order and returns the display row. It returns none when the pupil has
  // no line in this reading.
  for (size_t row = 0; row < rows_.size(); ++row) {
    if (Row(row).pupil == pupil) {
      return row;
    }
  }
  return std::nullopt;
}

std::vector<int> OverviewTable::PupilsOf(const std::vector<size_t>& rows) const {
  // When no rows are given, every flag starts true, so every pupil is taken.
  std::vector<bool> chosen(report_.lines.size(), rows.empty());
  for (size_t row : rows) {
    // Rows beyond the table are ignored, and a repeated row only sets the same flag again.
    if (row < rows_.size()) {
      chosen[rows_[row]] = true;
    }
  }
  std::vector<int> pupils;
  // Walking the lines by index, rather than by rows_, gives roster order whatever the screen's
  // sort.
  for (size_t i = 0; i < report_.lines.size(); ++i) {
    if (chosen[i]) {
      pupils.push_back(report_.lines[i].pupil);
    }
  }
  return pupils;
}

std::string OverviewTable::Caption() const {
  // The parts are separated by ideographic spaces, and the count covers every line of the reading,
  // not only the selected ones.
  return PeriodText(report_.period) + "\u3000" + ReportScopeText(report_) + "\u3000" +
         std::to_string(report_.lines.size()) + "人";
}

}  // namespace numora
