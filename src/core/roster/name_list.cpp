/*
 * Builds the pupil name list for choosing a pupil: each roster entry becomes a line made of a
 * stage label, a padded name and two figure columns that the view selects, summed from the
 * statistics tables. NameListLines widens every name column by the same growth so the figures line
 * up, sorts the lines by birth year and then text, puts a dash line first, and keeps only the
 * grades the filter passes. The click helpers cut the name back out of a line using the same
 * widths. The file also starts a session for the chosen pupil and finds the launcher program and
 * folder for the installation.
 */
#include "core/roster/name_list.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/installation/installation.h"
#include "core/installation/table_sizes.h"
#include "core/platform/collation.h"
#include "core/platform/utf8_text.h"
#include "core/platform/value.h"
#include "core/records/statistics.h"

namespace numora {

namespace {

std::string FourDigitYear(int year) {
  std::string digits = std::to_string(year);
  // Pads with leading zeros so that keys compare years as text; 987 becomes "0987".
  if (digits.size() < 4) {
    digits.insert(0, 4 - digits.size(), '0');
  }
  return digits;
}

std::string WithoutTrailingSeparator(std::string folder) {
  // Stops at one character, so a folder that is only a separator is kept.
  while (folder.size() > 1 && folder.back() == kFolderSeparator) {
    folder.pop_back();
  }
  return folder;
}

}  // namespace

std::string StageLabel(int grade) {
  // Grades 1 to 6 are 小 and 7 to 9 are 中 1 to 3; 10 to 12 are 高, grades 0 to -2 are 幼3 to 幼1,
  // lower is 幼- and above 12 is 大+. Example: grade 8 gives "中2".
  if (grade <= -3) {
    return "幼-";
  }
  if (grade <= 0) {
    return "幼" + std::to_string(grade + 3);
  }
  if (grade <= 6) {
    return "小" + std::to_string(grade);
  }
  if (grade <= 9) {
    return "中" + std::to_string(grade - 6);
  }
  if (grade <= 12) {
    return "高" + std::to_string(grade - 9);
  }
  return "大+";
}

std::string RunsTodayText(double runs) {
  // A zero figure shows as blanks instead of a number.
  if (runs == 0) {
    return "     ";
  }
  return AlignRight(FormatNumber(runs), 3) + "回";
}

std::string PointsTodayText(int64_t points) {
  if (points == 0) {
    return "  " + std::string(kWideSpace);
  }
  return AlignRight(std::to_string(points), 4);
}

std::string RunsTotalText(int64_t runs) {
  if (runs == 0) {
    return "     " + std::string(kWideSpace);
  }
  return AlignRight(std::to_string(runs), 5) + "回";
}

std::string PointsTotalText(int64_t points) {
  if (points == 0) {
    return "       ";
  }
  return AlignRight(std::to_string(points), 7);
}

PupilFigures SumPupilFigures(const StatisticsTables& stats, int pupil) {
  PupilFigures f;
  // Numbers that are not pupil slots give all-zero figures, and level 0 is never summed.
  if (!IsPupilSlot(pupil)) {
    return f;
  }
  // The runs of today are single precision, so their sum is too.
  float runsToday = 0;
  for (int level = 1; level < kLevelSlots; ++level) {
    const CellFigures& figures = stats.Cell(level, pupil);
    runsToday += figures.todayRuns;
    f.pointsToday += figures.todayPoints;
    f.runsTotal += figures.totalRuns;
    f.pointsTotal += figures.totalPoints;
  }
  f.runsToday = runsToday;
  return f;
}

int NameColumnWidth(int grade, int view) {
  // Pre-school grades get a wider column in every view except the points view.
  return grade <= 0 && view != kPointsView ? 11 : 9;
}

// Growth is how far the longest trimmed name exceeds its room, which is the column width less the
// label and one space; it is 0 when every name fits. Example: width 9 and label "小5" leave room 6,
// so a 9-character name gives growth 3.
int NameColumnGrowth(const RosterTables& roster, const std::vector<RosterEntry>& listed, int view) {
  int growth = 0;
  for (const RosterEntry& e : listed) {
    const int grade = GradeNumber(roster.schoolYear, e.birthYear);
    const int room =
        NameColumnWidth(grade, view) - static_cast<int>(CharCount(StageLabel(grade))) - 1;
    growth = std::max(growth, static_cast<int>(CharCount(TrimSpaces(e.name))) - room);
  }
  return growth;
}

std::string NameColumn(int grade, std::string_view storedName, int view, int growth) {
  const std::string label = StageLabel(grade);
  const int room = NameColumnWidth(grade, view) + growth - static_cast<int>(CharCount(label)) - 1;
  return label + " " +
         FitChars(TrimSpaces(storedName), static_cast<size_t>(std::max(0, room)), kWideSpace);
}

std::string DisplayLine(int grade, std::string_view storedName, const PupilFigures& figures,
                        int view, int growth) {
  std::string first;
  std::string second;
  // Each listed view picks two figures; any other view shows today's points and total points.
  switch (view) {
    case kRunsView:
      first = RunsTodayText(figures.runsToday);
      second = RunsTotalText(figures.runsTotal);
      break;
    case kTodayView:
      first = PointsTodayText(figures.pointsToday);
      second = RunsTodayText(figures.runsToday);
      break;
    case kAllTimeView:
      first = PointsTotalText(figures.pointsTotal);
      second = RunsTotalText(figures.runsTotal);
      break;
    default:
      first = PointsTodayText(figures.pointsToday);
      second = PointsTotalText(figures.pointsTotal);
      break;
  }
  return NameColumn(grade, storedName, view, growth) + first + "/" + second;
}

NameList NameListLines(const RosterTables& roster, const StatisticsTables& stats,
                       const std::vector<RosterEntry>& listed, int view,
                       std::string_view filterText, bool showFigures) {
  // Lines are ordered by their sort key (four-digit birth year, display line, "*" and the pupil
  // number), so the oldest pupils come first and equal names follow their figures.
  struct Line {
    std::string key;
    NameListRow row;
    int grade = 0;
  };
  std::vector<Line> lines;
  lines.reserve(listed.size());
  // Every line's name column grows alike, so that the longest name is whole and the figures
  // stay in line.
  const int growth = NameColumnGrowth(roster, listed, view);
  for (const RosterEntry& e : listed) {
    Line l;
    l.grade = GradeNumber(roster.schoolYear, e.birthYear);
    l.row.pupil = e.pupilNumber;
    l.row.text = DisplayLine(l.grade, e.name,
                             showFigures ? SumPupilFigures(stats, e.pupilNumber) : PupilFigures{},
                             view, growth);
    // A click shows the name column and the character after it: ten characters as the list
    // always had, more for a grown or a pre-school pupil's wider column, so no name is cut.
    l.row.nameChars =
        static_cast<size_t>(NameColumnWidth(l.grade, view)) + static_cast<size_t>(growth) + 1;
    l.key = FourDigitYear(e.birthYear) + l.row.text + "*" + std::to_string(e.pupilNumber);
    lines.push_back(std::move(l));
  }
  // Keys end in the pupil number, so ties are rare, and stable_sort keeps the listed order for any
  // that remain.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return ListLineLess(a.key, b.key); });

  NameList rows;
  rows.reserve(lines.size() + 1);
  // Row 0 is the dash line with pupil 0; filtered rows follow in sorted order.
  rows.push_back({0, kDashLine});
  for (Line& l : lines) {
    if (GradeFilterPasses(filterText, l.grade)) {
      rows.push_back(std::move(l.row));
    }
  }
  return rows;
}

// chars should be the row's nameChars, so that the cut matches the column built in NameListLines.
std::string ClickedLineName(std::string_view displayLine, size_t chars) {
  return TrimSpaces(LeftChars(displayLine, chars));
}

std::vector<std::string> NameListNote(const RosterReading& reading, std::string_view filterText,
                                      size_t pupilRows) {
  if (!reading.fileRead) {
    return {"名簿ファイル「" + std::string(kRosterFileName) + "」が読めません。",
            "先生に知らせてください。"};
  }
  if (reading.listed.empty()) {
    return {"名簿に児童・生徒がいません。", "先生に名簿を作ってもらってください。"};
  }
  if (pupilRows == 0) {
    return {"「" + std::string(filterText) + "」の人は名簿にいません。",
            "ほかの学年を選んでください。"};
  }
  return {};
}

std::string DoubleClickedLineName(std::string_view displayLine) {
  // Keeps everything before the first '/', which is the name column and the first figure, trimmed;
  // a line without '/' is kept whole.
  const size_t slash = displayLine.find('/');
  return TrimSpaces(displayLine.substr(0, slash));
}

int ConfirmedPupil(std::string_view chosenName, int pupil) {
  // 0 means no pupil is chosen: the name is empty, is the choose prompt, or the number is not a
  // pupil number.
  if (chosenName.empty() || chosenName == kChooseName || !IsPupilNumber(pupil)) {
    return 0;
  }
  return pupil;
}

Session BeginSession(const RosterTables& roster, int pupil, double timer, std::string gradeFilter) {
  Session session;
  session.currentPupil = pupil;
  // The name and grade are set only for a valid slot, and the timer is rounded to a whole number.
  if (IsPupilSlot(pupil)) {
    session.pupilName = roster.names[static_cast<size_t>(pupil)];
    session.pupilGrade = roster.grades[static_cast<size_t>(pupil)];
  }
  session.pupilStartTime = static_cast<int32_t>(std::nearbyint(timer));
  session.gradeFilter = std::move(gradeFilter);
  return session;
}

LauncherCommand LauncherCommandFor(const InstallationSettings& installation) {
  const std::string sep(1, kFolderSeparator);
  const std::string exeFolder = WithoutTrailingSeparator(installation.programFolder);
  LauncherCommand c;
  // The development layout reaches the launcher two folders up and passes no arguments; the
  // installed layout goes one folder up and passes "001".
  if (installation.developmentLayout) {
    c.folder = exeFolder + sep + ".." + sep + ".." + sep + "起動" + sep + "起動";
    c.program = c.folder + sep + "プログラムメニュー.exe";
  } else {
    c.folder = exeFolder + sep + ".." + sep + "起動";
    c.program = c.folder + sep + "プログラムメニューc.exe";
    c.args = {"001"};
  }
  return c;
}

bool LauncherInstalled(const LauncherCommand& launcher) {
  std::error_code ec;
  // The path is built from the UTF-8 bytes as char8_t, so non-ASCII folder names convert as UTF-8;
  // the error_code overload returns false on any error.
  return std::filesystem::is_regular_file(
      std::filesystem::path(std::u8string(launcher.program.begin(), launcher.program.end())), ec);
}

}  // namespace numora
