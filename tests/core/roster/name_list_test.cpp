// Name-list lines: stage labels, figure widths, the four views, padding and cutting of names,
// sorting, the grade filter and the parallel list, the line-choice texts and the launcher command.

#include "core/roster/name_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/installation/installation.h"
#include "core/platform/utf8_text.h"

namespace numora {
namespace {

const std::string kFw = "　";  // full-width space

std::string Fw(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kFw;
  return s;
}

TEST(NameList, StageLabelsByGradeNumber) {
  const std::pair<int, const char*> cases[] = {
      {-5, "幼-"}, {-3, "幼-"}, {-2, "幼1"}, {-1, "幼2"}, {0, "幼3"},  {1, "小1"},  {6, "小6"},
      {7, "中1"},  {9, "中3"},  {10, "高1"}, {12, "高3"}, {13, "大+"}, {40, "大+"},
  };
  for (const auto& [grade, label] : cases) EXPECT_EQ(StageLabel(grade), label) << grade;
}

TEST(NameList, FiguresHaveFixedWidths) {
  EXPECT_EQ(RunsTodayText(3), "  3回");
  EXPECT_EQ(RunsTodayText(45), " 45回");
  EXPECT_EQ(RunsTodayText(1234), "234回");  // the last three characters
  EXPECT_EQ(RunsTodayText(0), "     ");
  EXPECT_EQ(PointsTodayText(25), "  25");
  EXPECT_EQ(PointsTodayText(9999), "9999");
  EXPECT_EQ(PointsTodayText(0), "  " + kFw);
  EXPECT_EQ(RunsTotalText(10), "   10回");
  EXPECT_EQ(RunsTotalText(0), "     " + kFw);
  EXPECT_EQ(PointsTotalText(240), "    240");
  EXPECT_EQ(PointsTotalText(1234567), "1234567");
  EXPECT_EQ(PointsTotalText(0), "       ");
}

TEST(NameList, EveryViewOfOnePupil) {
  // Grade 2, a two-character name, 3 runs and 25 points today, 10 runs and 240 points in all.
  const PupilFigures f{3, 25, 10, 240};
  const std::string name = "太郎" + std::string(18, ' ');
  EXPECT_EQ(DisplayLine(2, name, f, kRunsView), "小2 太郎" + Fw(4) + "  3回/   10回");
  EXPECT_EQ(DisplayLine(2, name, f, kPointsView), "小2 太郎" + Fw(4) + "  25/    240");
  EXPECT_EQ(DisplayLine(2, name, f, kTodayView), "小2 太郎" + Fw(4) + "  25/  3回");
  EXPECT_EQ(DisplayLine(2, name, f, kAllTimeView), "小2 太郎" + Fw(4) + "    240/   10回");
  // No run today.
  const PupilFigures g{0, 0, 10, 240};
  EXPECT_EQ(DisplayLine(2, name, g, kRunsView), "小2 太郎" + Fw(4) + "     /   10回");
  EXPECT_EQ(DisplayLine(2, name, g, kPointsView), "小2 太郎" + Fw(4) + "  " + kFw + "/    240");
  EXPECT_EQ(DisplayLine(2, name, PupilFigures{}, kAllTimeView),
            "小2 太郎" + Fw(4) + "       /     " + kFw);
}

TEST(NameList, PreSchoolPupilsHaveTheWiderColumnExceptInThePointsView) {
  const PupilFigures f{1, 5, 1, 5};
  for (int view : {kRunsView, kTodayView, kAllTimeView}) {
    EXPECT_EQ(NameColumn(0, "花子", view), "幼3 花子" + Fw(6)) << view;
    EXPECT_EQ(NameColumn(-4, "花子", view), "幼- 花子" + Fw(6)) << view;
  }
  EXPECT_EQ(NameColumn(0, "花子", kPointsView), "幼3 花子" + Fw(4));
  EXPECT_EQ(DisplayLine(0, "花子", f, kRunsView), "幼3 花子" + Fw(6) + "  1回/    1回");
  EXPECT_EQ(NameColumn(1, "花子", kRunsView), "小1 花子" + Fw(4));
}

TEST(NameList, LongNamesAreCutSoTheFiguresStayInLine) {
  struct Case {
    int grade, view;
    const char* name;
    std::string column;
  };
  const Case cases[] = {
      {3, kPointsView, "ながいながいなまえ", "小3 ながいながい"},
      {3, kRunsView, "一二三四五六", "小3 一二三四五六"},
      {3, kRunsView, "一二三四五", "小3 一二三四五" + Fw(1)},
      {0, kRunsView, "あいうえおかきくけこ", "幼3 あいうえおかきく"},
      {0, kPointsView, "あいうえおかきくけこ", "幼3 あいうえおか"},
      {5, kTodayView, "  Suzuki Ichiro      ", "小5 Suzuki"},
      {5, kTodayView, "", "小5 " + Fw(6)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameColumn(c.grade, c.name, c.view), c.column) << c.name;
  }
  // Every display line of a view has the same number of characters before "/".
  const PupilFigures f{2, 20, 2, 20};
  const std::string a = DisplayLine(3, "ながいながいなまえ", f, kPointsView);
  const std::string b = DisplayLine(3, "李", f, kPointsView);
  EXPECT_EQ(CharCount(a.substr(0, a.find('/'))), CharCount(b.substr(0, b.find('/'))));
}

TEST(NameList, FiguresAreSummedOverLevelsOneToThirtyFive) {
  AppState s;
  s.stats.Cell(0, 7).todayRuns = 100;  // level 0 is never counted
  s.stats.Cell(1, 7).todayRuns = 2;
  s.stats.Cell(35, 7).todayRuns = 1;
  s.stats.Cell(2, 7).todayPoints = 11;
  s.stats.Cell(4, 7).todayPoints = 9;
  s.stats.Cell(1, 7).totalRuns = 5;
  s.stats.Cell(3, 7).totalRuns = 6;
  s.stats.Cell(1, 7).totalPoints = 100;
  s.stats.Cell(35, 7).totalPoints = 1;
  s.stats.Cell(1, 8).totalPoints = 50;  // another pupil
  const PupilFigures f = SumPupilFigures(s.stats, 7);
  EXPECT_EQ(f.runsToday, 3);
  EXPECT_EQ(f.pointsToday, 20);
  EXPECT_EQ(f.runsTotal, 11);
  EXPECT_EQ(f.pointsTotal, 101);
}

RosterEntry Entry(int pupil, int birthYear, const std::string& name) {
  RosterEntry e;
  e.pupilNumber = static_cast<int16_t>(pupil);
  e.birthYear = static_cast<int16_t>(birthYear);
  e.name = name + std::string(20 - CharCount(name), ' ');
  return e;
}

TEST(NameList, SortedByBirthYearThenNameWithTheParallelList) {
  AppState s;
  s.roster.schoolYear = 2004;
  s.stats.Cell(1, 30).totalPoints = 7;
  s.stats.Cell(1, 31).totalPoints = 12;
  const std::vector<RosterEntry> listed = {
      Entry(12, 1997, "山田"),  // 小1
      Entry(30, 1995, "佐藤"),  // 小3
      Entry(31, 1995, "佐藤"),  // 小3, same name, more points
      Entry(5, 1995, "Abe"),    // 小3, half-width name before full-width
      Entry(9, 1990, "鈴木"),   // 中2
      Entry(44, 1998, "森"),    // 幼3
      Entry(2, 1995, "1号"),    // digits before letters
  };
  const NameList all = NameListLines(s.roster, s.stats, listed, kPointsView, "全学年");
  ASSERT_EQ(all.size(), 8U);
  EXPECT_EQ(all[0].text, "－－－－－－");
  EXPECT_EQ(all[0].pupil, 0);
  const std::vector<std::string> expected = {
      "中2 鈴木" + Fw(4) + "  " + kFw + "/       ", "小3 1号" + Fw(4) + "  " + kFw + "/       ",
      "小3 Abe" + Fw(3) + "  " + kFw + "/       ",  "小3 佐藤" + Fw(4) + "  " + kFw + "/      7",
      "小3 佐藤" + Fw(4) + "  " + kFw + "/     12", "小1 山田" + Fw(4) + "  " + kFw + "/       ",
      "幼3 森" + Fw(5) + "  " + kFw + "/       ",
  };
  const int pupils[] = {9, 2, 5, 30, 31, 12, 44};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(all[i + 1].text, expected[i]) << i;
    EXPECT_EQ(all[i + 1].pupil, pupils[i]) << i;
  }

  // The filter keeps the relative order; each row keeps its own pupil, whatever its position.
  const NameList primary = NameListLines(s.roster, s.stats, listed, kPointsView, "小学生全体");
  ASSERT_EQ(primary.size(), 6U);
  EXPECT_EQ(primary[1].text, expected[1]);
  EXPECT_EQ(primary[5].text, expected[5]);
  EXPECT_EQ(primary[3].pupil, 30);  // line 3 of the list → pupil 30
  const NameList none = NameListLines(s.roster, s.stats, listed, kPointsView, "大学生");
  ASSERT_EQ(none.size(), 1U);
  EXPECT_EQ(none[0].text, "－－－－－－");
  const NameList third = NameListLines(s.roster, s.stats, listed, kRunsView, "小３");
  EXPECT_EQ(third.size(), 5U);
}

// With others' results hidden, every line shows its name with the figures blank, as for a pupil
// without runs; the lines and their pupils are those of the list with figures.
TEST(NameList, WithoutFiguresEveryLineShowsTheNameAlone) {
  AppState s;
  s.roster.schoolYear = 2004;
  s.stats.Cell(1, 30).totalPoints = 7;
  s.stats.Cell(1, 30).totalRuns = 2;
  const std::vector<RosterEntry> listed = {Entry(30, 1995, "佐藤"), Entry(12, 1997, "山田")};
  for (int view : {kRunsView, kPointsView, kTodayView, kAllTimeView}) {
    const NameList hidden = NameListLines(s.roster, s.stats, listed, view, "全学年", false);
    ASSERT_EQ(hidden.size(), 3U);
    EXPECT_EQ(hidden[1].pupil, 30);
    EXPECT_EQ(hidden[1].text, DisplayLine(3, listed[0].name, PupilFigures{}, view)) << view;
    EXPECT_EQ(hidden[2].text, DisplayLine(1, listed[1].name, PupilFigures{}, view)) << view;
  }
}

// A name holding "*" or "/" stays the pupil's own: the row carries the number, nothing is parsed.
TEST(NameList, NamesWithStarsAndSlashesKeepTheirPupil) {
  AppState s;
  s.roster.schoolYear = 2004;
  const NameList rows =
      NameListLines(s.roster, s.stats, {Entry(17, 1996, "*星/7")}, kRunsView, "全学年");
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[1].pupil, 17);
  EXPECT_EQ(rows[1].text, "小2 *星/7" + Fw(2) + "     /     " + kFw);
}

// The name column grows for the roster's longest name, on every line alike, so that no name is
// cut and the figures stay in line; a click then shows the whole name.
TEST(NameList, TheNameColumnGrowsForTheLongestName) {
  AppState s;
  s.roster.schoolYear = 2004;
  struct Case {
    std::vector<RosterEntry> listed;
    int view;
    int growth;
  };
  const Case cases[] = {
      {{Entry(1, 1995, "佐藤"), Entry(2, 1995, "山田花子")}, kPointsView, 0},
      {{Entry(1, 1995, "佐藤"), Entry(2, 1995, "あいうえおか")}, kPointsView, 0},
      {{Entry(1, 1995, "佐藤"), Entry(9, 1960, "山田 花子先生")}, kPointsView, 1},
      {{Entry(1, 1998, "あいうえおかきく")}, kRunsView, 0},  // pre-school: eight fit
      {{Entry(1, 1998, "あいうえおかきく")}, kPointsView, 2},
      {{Entry(1, 1995, "佐藤"), Entry(2, 1995, "長谷川　ひなたエリザベス")}, kRunsView, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed.back().name);
    EXPECT_EQ(NameColumnGrowth(s.roster, c.listed, c.view), c.growth);
    const NameList rows = NameListLines(s.roster, s.stats, c.listed, c.view, "全学年");
    ASSERT_EQ(rows.size(), c.listed.size() + 1);
    size_t slash = std::string::npos;
    for (size_t i = 1; i < rows.size(); ++i) {
      // Every name whole, every "/" at the same character.
      const RosterEntry& e = c.listed[rows[i].pupil == c.listed[0].pupilNumber ? 0 : 1];
      EXPECT_NE(rows[i].text.find(TrimSpaces(e.name)), std::string::npos) << rows[i].text;
      EXPECT_EQ(rows[i].nameChars,
                static_cast<size_t>(
                    NameColumnWidth(GradeNumber(s.roster.schoolYear, e.birthYear), c.view) +
                    c.growth + 1));
      EXPECT_NE(ClickedLineName(rows[i].text, rows[i].nameChars).find(TrimSpaces(e.name)),
                std::string::npos);
      const size_t at = CharCount(rows[i].text.substr(0, rows[i].text.find('/')));
      if (GradeNumber(s.roster.schoolYear, e.birthYear) > 0 || c.view == kPointsView) {
        if (slash == std::string::npos) slash = at;
        EXPECT_EQ(at, slash) << rows[i].text;
      }
    }
  }
}

TEST(NameList, ANoteSaysWhyThereIsNoName) {
  RosterReading unread;
  EXPECT_EQ(NameListNote(unread, "全学年", 0),
            (std::vector<std::string>{"名簿ファイル「新名簿.txt」が読めません。",
                                      "先生に知らせてください。"}));
  RosterReading empty;
  empty.fileRead = true;
  EXPECT_EQ(NameListNote(empty, "全学年", 0),
            (std::vector<std::string>{"名簿に児童・生徒がいません。",
                                      "先生に名簿を作ってもらってください。"}));
  RosterReading some = empty;
  some.listed.push_back(Entry(1, 1995, "佐藤"));
  EXPECT_EQ(
      NameListNote(some, "中３", 0),
      (std::vector<std::string>{"「中３」の人は名簿にいません。", "ほかの学年を選んでください。"}));
  EXPECT_TRUE(NameListNote(some, "全学年", 1).empty());
}

TEST(NameList, ConfirmedPupil) {
  struct Case {
    const char* name;
    int pupil;
    int confirmed;
  };
  for (const Case& c :
       {Case{"小3 江口", 123, 123}, Case{"小3 江口", 5000, 5000}, Case{"小3 江口", 0, 0},
        Case{"小3 江口", 5001, 0}, Case{"名前を選びなさい", 123, 0}, Case{"", 123, 0}}) {
    EXPECT_EQ(ConfirmedPupil(c.name, c.pupil), c.confirmed) << c.name << " " << c.pupil;
  }
}

// A confirmed pupil begins a session: the roster's name and grade label of that pupil, the moment
// rounded to whole seconds and the filter chosen on the screen, for the hub.
TEST(NameList, BeginSession) {
  auto roster = std::make_unique<RosterTables>();
  roster->names[123] = RosterText("江口　三月");
  roster->grades[123] = "小３";
  const Session s = BeginSession(*roster, 123, 10 * 3600 + 30 * 60 + 15.6, "小３");
  EXPECT_EQ(s.currentPupil, 123);
  EXPECT_EQ(s.pupilName, RosterText("江口　三月"));
  EXPECT_EQ(s.pupilGrade, "小３");
  EXPECT_EQ(s.pupilStartTime, 10 * 3600 + 30 * 60 + 16);
  EXPECT_EQ(s.gradeFilter, "小３");
  EXPECT_EQ(BeginSession(*roster, 123, 15.4, kAllGrades).pupilStartTime, 15);
}

TEST(NameList, LineChoiceTexts) {
  const std::string line = "小2 太郎" + Fw(4) + "  3回/   10回";
  EXPECT_EQ(ClickedLineName(line), "小2 太郎" + Fw(4));
  EXPECT_EQ(DoubleClickedLineName(line), "小2 太郎" + Fw(4) + "  3回");
  // A pre-school line in a wide view: the first ten characters only.
  EXPECT_EQ(ClickedLineName("幼3 あいうえおかきく     /     " + kFw), "幼3 あいうえおかき");
}

TEST(NameList, LauncherCommandLine) {
  AppState s;
  const std::string sep(1, kFolderSeparator);
  s.installation.programFolder = sep + "apps" + sep + "numora" + sep;
  LauncherCommand c = LauncherCommandFor(s.installation);
  EXPECT_EQ(c.program, sep + "apps" + sep + "numora" + sep + ".." + sep + "起動" + sep +
                           "プログラムメニューc.exe");
  EXPECT_EQ(c.args, std::vector<std::string>{"001"});
  EXPECT_EQ(c.folder, sep + "apps" + sep + "numora" + sep + ".." + sep + "起動");
  s.installation.developmentLayout = true;
  c = LauncherCommandFor(s.installation);
  EXPECT_EQ(c.program, sep + "apps" + sep + "numora" + sep + ".." + sep + ".." + sep + "起動" +
                           sep + "起動" + sep + "プログラムメニュー.exe");
  EXPECT_TRUE(c.args.empty());
}

}  // namespace
}  // namespace numora
