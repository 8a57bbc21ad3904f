#pragma once

// The class overview screen without its window: the period and grade filter it asks for, the
// overview's lines of the last reading in the order the teacher sorted them, which pupils a print
// takes and which levels a pupil's chart opens on. The window only shows what this gives.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/result.h"
#include "core/report/class_report.h"

namespace numora {

// The columns of the overview, in heading order (kOverviewHeadings).
inline constexpr int kOverviewColumns = 11;

// How the lines are ordered: by one column, or in roster order (column −1).
struct OverviewSort {
  int column = -1;
  bool descending = false;
};

// The order of the lines for a sort, as indices into lines. Numbers sort as numbers, dates as
// dates, names in the one collation of the program's lists, grades by grade (幼 before 小 before
// 中 before 高), the current level with "ゴール" after every level, and the marks by what they ask
// of the teacher (練習なし, then つまずき, then のびた). Empty cells (no run, no level cleared, no
// best, no mark) come after the others either way; lines that sort alike stay in roster order.
std::vector<size_t> SortOverview(const std::vector<OverviewLine>& lines, const OverviewSort& sort);

// How many levels a pupil's chart opens on at most (the screen's chart holds three bands).
inline constexpr size_t kOverviewChartLevels = 3;
// The levels a pupil's chart opens on: the current level and the levels the pupil ran, the
// highest three of them, so that a pupil who moved on without clearing a level is charted where
// the practice is.
std::vector<int> OverviewChartLevels(const OverviewLine& line, int levelCount);

class OverviewTable {
 public:
  // The seven days ending today, every grade.
  explicit OverviewTable(double today);

  // What the next reading is to be made for (the runs for the sheets are not kept).
  const ReportRequest& Request() const { return request_; }
  // Refuses a first day after the last, with a Japanese message; nothing changes then.
  Result<void> SetPeriod(int32_t firstDay, int32_t lastDay);
  void SetFilter(const std::string& filterText);
  // The class (組, "" for every class) and the order of the lines before any column is sorted.
  void SetClass(const std::string& classText);
  void SetOrder(PupilOrder order);

  // The lines of a reading; the sort stays as the teacher chose it.
  void Show(ClassReport report);
  const ClassReport& Report() const { return report_; }

  // A click on a column's heading: by that column ascending, a second click descending, a third
  // back to roster order.
  void SortBy(int column);
  const OverviewSort& Sort() const { return sort_; }

  size_t RowCount() const { return rows_.size(); }
  const OverviewLine& Row(size_t row) const { return report_.lines[rows_[row]]; }
  std::optional<size_t> RowOfPupil(int pupil) const;
  // The pupils of the given rows, or of every row when none is given, in roster order: printed
  // sheets follow the roster whatever order the screen shows.
  std::vector<int> PupilsOf(const std::vector<size_t>& rows) const;

  // "2026-12-07〜2026-12-13　小３　35人": what the table shows.
  std::string Caption() const;

 private:
  ReportRequest request_;
  ClassReport report_;
  OverviewSort sort_;
  std::vector<size_t> rows_;
};

}  // namespace numora
