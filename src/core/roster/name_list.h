#pragma once

// The rows of the selection screen's name list: each listed pupil's line (stage label, name and
// two figures of the chosen view) with the pupil it stands for, sorted and narrowed to a grade.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/installation/session.h"
#include "core/platform/services.h"
#include "core/records/statistics_tables.h"
#include "core/roster/roster.h"

namespace numora {

// Which pair of figures the list shows.
enum NameListView : int {
  kRunsView = 0,     // runs today / runs in total
  kPointsView = 1,   // points today / points in total
  kTodayView = 2,    // points today / runs today
  kAllTimeView = 3,  // points in total / runs in total
};

inline constexpr const char* kDashLine = "－－－－－－";
inline constexpr const char* kChooseName = "名前を選びなさい";
inline constexpr std::array<const char*, 4> kViewCaptions = {
    "回数(今日／今まで）", "ポイント（今日／今まで）", "本日（ポイント／回数）",
    "今まで（ポイント／回数）"};

// "幼-" "幼1" "幼2" "幼3", "小1"–"小6", "中1"–"中3", "高1"–"高3", "大+" by grade number.
std::string StageLabel(int grade);

// The four figures, each right-aligned to its fixed width.
std::string RunsTodayText(double runs);       // "  3回", five blanks for 0
std::string PointsTodayText(int64_t points);  // "  25", "  　" for 0
std::string RunsTotalText(int64_t runs);      // "   10回", five blanks and "　" for 0
std::string PointsTotalText(int64_t points);  // "    240", seven blanks for 0

// A pupil's figures summed over levels 1–35 of the statistics.
struct PupilFigures {
  double runsToday = 0;
  int64_t pointsToday = 0;
  int64_t runsTotal = 0;
  int64_t pointsTotal = 0;
};
PupilFigures SumPupilFigures(const StatisticsTables& stats, int pupil);

// Width of the name column in characters (stage label, blank, name and full-width padding):
// 11 for pre-school pupils in every view but the points view, otherwise 9.
int NameColumnWidth(int grade, int view);

// How many characters the name column of every line grows by so that the longest name of the
// listed pupils is shown whole ("山田 花子先生" has seven): 0 when every name fits.
int NameColumnGrowth(const RosterTables& roster, const std::vector<RosterEntry>& listed, int view);

// The name column: stage label, a blank, the trimmed name and full-width spaces up to the column
// width (grown by growth). A name too long for it is cut so that the figures stay in line.
std::string NameColumn(int grade, std::string_view storedName, int view, int growth = 0);

// The display line (name column and the view's two figures around "/").
std::string DisplayLine(int grade, std::string_view storedName, const PupilFigures& figures,
                        int view, int growth = 0);

// One line of the visible name list: what it shows and the pupil it stands for (0 for the dash
// line at the top, which stands for no one, and for a note).
struct NameListRow {
  int pupil = 0;
  std::string text;
  // The characters of the line a click shows as the chosen name: the name column and one more
  // (ten, as the list always showed, for a name that fits the usual column).
  size_t nameChars = 10;
  // A line that tells why no name can be chosen (an empty or unreadable roster, a grade nobody
  // belongs to); it cannot be chosen.
  bool note = false;
};

// The visible name list: the dash line first, then one row per listed pupil that passes the
// grade filter, ordered by birth year, then by the text of the line (stage label, name, figures).
using NameList = std::vector<NameListRow>;

// Builds the list for listed pupils already read, from the statistics in the state. Without
// showFigures (the privacy setting: no pupil sees another's figures) every line shows the name
// alone, its figures blank.
NameList NameListLines(const RosterTables& roster, const StatisticsTables& stats,
                       const std::vector<RosterEntry>& listed, int view,
                       std::string_view filterText, bool showFigures = true);

// The note the list ends with when it has no name to choose, in lines short enough for the list:
// the roster file could not be read, it lists no pupil, or nobody belongs to the grade of the
// filter; none when it has names.
std::vector<std::string> NameListNote(const RosterReading& reading, std::string_view filterText,
                                      size_t pupilRows);

// What the chosen-name label shows for a line of the visible list: its first ten characters (or
// the row's nameChars) without surrounding blanks (a click), or everything before its first "/"
// (a double click).
std::string ClickedLineName(std::string_view displayLine, size_t chars = 10);
std::string DoubleClickedLineName(std::string_view displayLine);
// The pupil a confirmation chooses: the chosen row's pupil when a name is chosen (not empty, not
// the prompt) and the number lies in 1..5000; 0 when nothing can be confirmed.
int ConfirmedPupil(std::string_view chosenName, int pupil);

// The session a confirmed pupil begins: the pupil, the roster's name and grade label of that
// pupil, the moment (the timer value, rounded to whole seconds after midnight) and the grade filter
// chosen on the selection screen.
Session BeginSession(const RosterTables& roster, int pupil, double timer, std::string gradeFilter);

// How the launcher is started on leaving: the program, its arguments and the folder to start in.
struct LauncherCommand {
  std::string program;
  std::vector<std::string> args;
  std::string folder;
};
LauncherCommand LauncherCommandFor(const InstallationSettings& installation);
// Whether the launcher's program file is there. Where it is not (an installation without the
// family's menu program, as every Linux one), leaving ends the program without a word.
bool LauncherInstalled(const LauncherCommand& launcher);

}  // namespace numora
