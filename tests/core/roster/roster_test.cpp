// Roster reading and grade rules: school year, labels, marks, filter, status rules, stored names,
// and the entries that cannot be placed (left out and told about, never the end of the program).

#include "core/roster/roster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "core/app/app_state.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/roster/roster_check.h"
#include "roster_test_support.h"

namespace numora {
namespace {

using testing::RosterFolder;
using testing::RosterLine;

// The expected school year is the calendar year from the start month on and the year before until
// then: month 3 with start month 4 gives the previous year, 2003.
TEST(SchoolYear, ChangesInTheStartMonth) {
  struct Case {
    int y, m, d, startMonth, expected;
  };
  // The cases sit on each side of the start month's first day and across the turn of the calendar
  // year, where the school year must not change.
  const Case cases[] = {
      {2004, 3, 15, 4, 2003},  {2004, 3, 31, 4, 2003}, {2004, 4, 1, 4, 2004},
      {2004, 12, 31, 4, 2004}, {2005, 1, 1, 4, 2004},  {2004, 1, 1, 1, 2004},
      {2004, 8, 31, 9, 2003},  {2004, 9, 1, 9, 2004},
  };
  for (const Case& c : cases) {
    // One test body runs every row, so the streamed date and start month name the failing case.
    EXPECT_EQ(SchoolYearOf(MakeDate(c.y, c.m, c.d), c.startMonth), c.expected)
        << c.y << "-" << c.m << "-" << c.d << " start " << c.startMonth;
  }
}

// Grades 1 to 6 get a circled digit as mark and 7 to 9 a Roman numeral, while 0 and 10 have a
// label but only a full-width space as mark; below 0 or above 10 both are blank.
TEST(GradeRules, LabelsAndMarksByGradeNumber) {
  struct Case {
    int grade;
    const char* label;
    const char* mark;
  };
  const Case cases[] = {
      {-1, "", "　"},   {0, "幼３", "　"},  {1, "小１", "①"}, {2, "小２", "②"}, {3, "小３", "③"},
      {4, "小４", "④"}, {5, "小５", "⑤"},   {6, "小６", "⑥"}, {7, "中１", "Ⅰ"}, {8, "中２", "Ⅱ"},
      {9, "中３", "Ⅲ"}, {10, "高１", "　"}, {11, "", "　"},   {13, "", "　"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GradeLabel(c.grade), c.label) << c.grade;
    EXPECT_EQ(GradeMark(c.grade), c.mark) << c.grade;
  }
  // The expectations here and in the reading tests fit school year minus birth year minus 6: 2004
  // − 1997 − 6 = 1.
  EXPECT_EQ(GradeNumber(2004, 1997), 1);
}

// Character g of each passing string tells whether grade g passes; unknown or partial texts, and
// the empty one, pass nothing.
TEST(GradeRules, FilterPassesExactlyItsGrades) {
  // For each filter text, the grade numbers 0..10 that pass.
  struct Case {
    const char* text;
    const char* passing;  // one character per grade 0..10
  };
  const Case cases[] = {
      {"全学年", "xxxxxxxxxxx"}, {"小学生全体", ".xxxxxx...."}, {"中学生全体", ".......xxx."},
      {"小１", ".x........."},   {"小３", "...x......."},       {"小６", "......x...."},
      {"中１", ".......x..."},   {"中３", ".........x."},       {"高１", "..........x"},
      {"幼３", "x.........."},   {"小７", "..........."},       {"", "..........."},
      {"小学生", "..........."},
  };
  for (const Case& c : cases) {
    for (int g = 0; g <= 10; ++g) {
      EXPECT_EQ(GradeFilterPasses(c.text, g), c.passing[g] == 'x') << c.text << " grade " << g;
    }
  }
  // The all-grades text also passes numbers outside 0..10, so pupils whose grade has no label are
  // not hidden by it.
  EXPECT_TRUE(GradeFilterPasses("全学年", -5));
  EXPECT_TRUE(GradeFilterPasses("全学年", 20));
  // The choice list is pinned at twelve texts, so adding or removing one shows up here.
  EXPECT_EQ(kGradeFilterTexts.size(), 12U);
  // The teacher's lists offer every grade the roster can hold.
  for (int g = 0; g <= 10; ++g) {
    EXPECT_NE(std::find(kReportGradeTexts.begin(), kReportGradeTexts.end(), GradeLabel(g)),
              kReportGradeTexts.end())
        << g;
  }
}

// RosterText counts characters, not bytes: two kanji get 18 spaces, three ASCII letters 17, and a
// 25-character kana text is cut to its first 20.
TEST(RosterText, CutOrPaddedToTwentyCharacters) {
  EXPECT_EQ(RosterText("山田"), "山田" + std::string(18, ' '));
  EXPECT_EQ(RosterText("abc"), "abc" + std::string(17, ' '));
  EXPECT_EQ(RosterText("あいうえおかきくけこさしすせそたちつてとなにぬねの"),
            "あいうえおかきくけこさしすせそたちつてと");
  // Only ASCII spaces are stripped at the ends; the full-width space inside them stays.
  EXPECT_EQ(TrimSpaces("  山田　 "), "山田　");
}

// Besides listing, every line fills the name, birth-year and grade tables at its pupil number,
// listed or not.
TEST(ReadRoster, FillsTablesAndListsPupilsInFileOrder) {
  RosterFolder f;
  f.WriteRoster(RosterLine(12, 1997, "山田") + RosterLine(7, 1996, "佐藤", 1) +
                RosterLine(30, 1990, "鈴木") + RosterLine(31, 1995, "髙橋", 2) +
                RosterLine(40, 1986, "田中"));
  AppState& s = *f.state;
  // Set beforehand so the test can see that a grade without a label leaves the old table value in
  // place.
  s.roster.grades[40] = "前の値";
  const RosterReading r = ReadRoster(s.installation, s.roster, MakeDate(2004, 6, 1));
  ASSERT_TRUE(r.fileRead);
  // A reading day in month 6 with start month 4, which RosterFolder sets, gives school year 2004.
  EXPECT_EQ(s.roster.schoolYear, 2004);
  // Listed: 12 and 30 and 40; 7 (status 1) and 31 (status 2, not active) are not.
  ASSERT_EQ(r.listed.size(), 3U);
  EXPECT_EQ(r.listed[0].pupilNumber, 12);
  EXPECT_EQ(r.listed[1].pupilNumber, 30);
  EXPECT_EQ(r.listed[2].pupilNumber, 40);
  EXPECT_EQ(s.roster.count, 3);
  // order is 1-based; count is the number of filled slots.
  EXPECT_EQ(s.roster.order[1], 12);
  EXPECT_EQ(s.roster.order[2], 30);
  EXPECT_EQ(s.roster.order[3], 40);
  EXPECT_EQ(s.roster.grades[12], "小１");
  // Pupil 12: 2004 − 1997 − 6 = 1, so label and mark are those of grade 1.
  EXPECT_EQ(GradeMark(GradeNumber(s.roster.schoolYear, s.roster.birthYears[12])), "①");
  // Unlisted pupils keep their name, birth year and grade in the tables.
  EXPECT_EQ(s.roster.names[7], "佐藤" + std::string(18, ' '));
  EXPECT_EQ(s.roster.grades[7], "小２");
  EXPECT_EQ(s.roster.names[31], "髙橋" + std::string(18, ' '));
  // Pupil 30: 2004 − 1990 − 6 = 8.
  EXPECT_EQ(s.roster.grades[30], "中２");
  // Grade number 12 has no label: the entry keeps what it had.
  EXPECT_EQ(s.roster.grades[40], "前の値");
  // Pupil 40: 2004 − 1986 − 6 = 12; the birth year is stored even though the label is not.
  EXPECT_EQ(s.roster.birthYears[40], 1986);
  EXPECT_TRUE(r.leftOut.empty());
  EXPECT_EQ(RosterNotice(r), "");
}

// rosterStatusTwoActive decides whether status 2 is listed; status 3 is listed in neither case.
TEST(ReadRoster, StatusTwoIsListedOnlyWhenActive) {
  RosterFolder f;
  f.WriteRoster(RosterLine(5, 1997, "A", 2) + RosterLine(6, 1997, "B", 3));
  f.state->installation.rosterStatusTwoActive = 1;
  RosterReading r = ReadRoster(f.state->installation, f.state->roster, MakeDate(2004, 6, 1));
  ASSERT_EQ(r.listed.size(), 1U);
  EXPECT_EQ(r.listed[0].pupilNumber, 5);
  // The listed copy carries status 0, not the 2 of the file.
  EXPECT_EQ(r.listed[0].status, 0);
  f.state->installation.rosterStatusTwoActive = 0;
  // The same file read again with the switch off lists nobody and count drops to 0, so each read
  // rebuilds the list instead of adding to it.
  r = ReadRoster(f.state->installation, f.state->roster, MakeDate(2004, 6, 1));
  EXPECT_TRUE(r.listed.empty());
  EXPECT_EQ(f.state->roster.count, 0);
  // The last read position still holds the unlisted pupil read last.
  EXPECT_EQ(f.state->roster.order[1], 6);
}

// Grades follow the reading date's school year: the day before the start month gives grade 1, its
// first day gives 2005 − 1997 − 6 = 2.
TEST(ReadRoster, GradesMoveOnOnTheFirstDayOfTheSchoolYear) {
  RosterFolder f;
  f.WriteRoster(RosterLine(12, 1997, "山田"));
  ReadRoster(f.state->installation, f.state->roster, MakeDate(2005, 3, 31));
  EXPECT_EQ(f.state->roster.schoolYear, 2004);
  EXPECT_EQ(f.state->roster.grades[12], "小１");
  ReadRoster(f.state->installation, f.state->roster, MakeDate(2005, 4, 1));
  EXPECT_EQ(f.state->roster.schoolYear, 2005);
  EXPECT_EQ(f.state->roster.grades[12], "小２");
}

// Blanks around fields are dropped, a quoted field may hold a comma, text fields are cut to 20
// characters, and CP932 extension characters survive Utf8ToCp932 and back.
TEST(ReadRoster, FieldsAsTheFieldReaderGivesThem) {
  RosterFolder f;
  // A quoted name holding a comma, blanks around fields, a long name and long texts, CP932
  // extension characters.
  f.WriteRoster(
      "  21 , 1998 ,3,4, \"山田,太郎\" ,0,メモ,\r\n"
      "22,1998,0,0,あいうえおかきくけこさしすせそたちつてとなにぬねの,0,"
      "abcdefghijklmnopqrstuvwxyz,①Ⅱ\r\n");
  const RosterReading r = ReadRoster(f.state->installation, f.state->roster, MakeDate(2004, 6, 1));
  ASSERT_EQ(r.listed.size(), 2U);
  EXPECT_EQ(r.listed[0].pupilNumber, 21);
  EXPECT_EQ(r.listed[0].extraNumber1, 3);
  EXPECT_EQ(r.listed[0].extraNumber2, 4);
  // Five characters, comma included, leave 15 spaces of padding.
  EXPECT_EQ(r.listed[0].name, "山田,太郎" + std::string(15, ' '));
  EXPECT_EQ(r.listed[0].extraText1, "メモ" + std::string(18, ' '));
  // An empty trailing field still becomes 20 spaces.
  EXPECT_EQ(r.listed[0].extraText2, std::string(20, ' '));
  EXPECT_EQ(f.state->roster.names[22], "あいうえおかきくけこさしすせそたちつてと");
  EXPECT_EQ(r.listed[1].extraText1, "abcdefghijklmnopqrst");
  EXPECT_EQ(r.listed[1].extraText2, "①Ⅱ" + std::string(18, ' '));
}

// Escape, bell and tab bytes in a name become U+FFFD before padding, and the file bytes read
// before and after ReadRoster must match.
TEST(ReadRoster, ControlCharactersInNamesAreNeutralisedAndTheFileKept) {
  RosterFolder f;
  f.WriteRoster(RosterLine(21, 1998, "山田\x1b]0;x\x07太郎") + RosterLine(22, 1998, "\"a\tb\""));
  const std::string before = [&] {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(PathText(f.root / std::filesystem::u8path("新名簿.txt")), bytes));
    return bytes;
  }();
  const RosterReading r = ReadRoster(f.state->installation, f.state->roster, MakeDate(2004, 6, 1));
  ASSERT_EQ(r.listed.size(), 2U);
  EXPECT_EQ(r.listed[0].name, RosterText("山田\uFFFD]0;x\uFFFD太郎"));
  EXPECT_EQ(f.state->roster.names[21], RosterText("山田\uFFFD]0;x\uFFFD太郎"));
  // The field reader removes the quotes and the tab is replaced, leaving three characters.
  EXPECT_EQ(f.state->roster.names[22], RosterText("a\uFFFDb"));
  std::string after;
  ASSERT_TRUE(ReadWholeFile(PathText(f.root / std::filesystem::u8path("新名簿.txt")), after));
  EXPECT_EQ(after, before);
}

TEST(ReadRoster, MissingFileGivesAnEmptyListAndAMessageNamingIt) {
  RosterFolder f;
  f.state->roster.count = 7;
  // count was 7 before; a failed read still sets the school year and resets the list.
  const RosterReading r = ReadRoster(f.state->installation, f.state->roster, MakeDate(2004, 6, 1));
  EXPECT_FALSE(r.fileRead);
  EXPECT_TRUE(r.listed.empty());
  EXPECT_EQ(f.state->roster.count, 0);
  EXPECT_EQ(f.state->roster.schoolYear, 2004);
  const std::string notice = RosterNotice(r);
  EXPECT_NE(notice.find("新名簿.txt"), std::string::npos) << notice;
  EXPECT_NE(notice.find(ShownPath(r.path)), std::string::npos) << notice;
}

// Entries count from 1 in file order; pupil numbers 0, −3, 5001 and 70000 and birth years 97, 0
// and 19970 leave a listed entry out, while the status-1 line with year 97 is not counted.
TEST(ReadRoster, EntriesThatCannotBePlacedAreLeftOutAndNamed) {
  RosterFolder f;
  f.WriteRoster(RosterLine(1, 1997, "一") + RosterLine(0, 1997, "零") +
                RosterLine(5001, 1997, "大") + RosterLine(-3, 1997, "負") +
                RosterLine(70000, 1997, "桁") + RosterLine(8, 97, "年二桁") +
                RosterLine(9, 0, "年なし") + RosterLine(10, 19970, "年五桁") +
                RosterLine(11, 1997, "残り") + RosterLine(12, 97, "休み", 1));
  AppState& s = *f.state;
  const RosterReading r = ReadRoster(s.installation, s.roster, MakeDate(2004, 6, 1));
  ASSERT_EQ(r.listed.size(), 2U);
  EXPECT_EQ(r.listed[0].pupilNumber, 1);
  EXPECT_EQ(r.listed[1].pupilNumber, 11);
  EXPECT_EQ(s.roster.count, 2);
  EXPECT_EQ(s.roster.order[1], 1);
  EXPECT_EQ(s.roster.order[2], 11);
  ASSERT_EQ(r.leftOut.size(), 7U);
  const int entries[] = {2, 3, 4, 5, 6, 7, 8};
  // Entries 2 to 8 are the seven bad lines in order; entry 9 is pupil 11, listed.
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(r.leftOut[i].entry, entries[i]);
  EXPECT_EQ(r.leftOut[1].pupilNumber, 5001);
  // leftOut[4] is entry 6, and its name is kept as read, without the table's padding.
  EXPECT_EQ(r.leftOut[4].name, "年二桁");
  // A pupil whose birth year is broken is still known by name (the hub's lists name it).
  EXPECT_EQ(s.roster.names[8], "年二桁" + std::string(17, ' '));
  // An unlisted entry with a broken birth year is not a problem of the list.
  EXPECT_EQ(s.roster.names[12], "休み" + std::string(18, ' '));

  const std::string notice = RosterNotice(r);
  // The notice gives the total and, per entry, its place, pupil number and name, and for a
  // birth-year case which field failed.
  EXPECT_NE(notice.find("7件"), std::string::npos) << notice;
  EXPECT_NE(notice.find("2件目（番号 0「零」）"), std::string::npos) << notice;
  EXPECT_NE(notice.find("6件目（番号 8「年二桁」）：生まれ年"), std::string::npos) << notice;
}

// Only 5000 status-0 entries fit the list; the status-1 line after the overflow is no problem
// since it would not be listed.
TEST(ReadRoster, NoMoreThanFiveThousandListedPupils) {
  RosterFolder f;
  std::string text;
  for (int p = 1; p <= 5000; ++p) text += RosterLine(p, 1997, "P" + std::to_string(p));
  text += RosterLine(17, 1998, "あふれ");
  text += RosterLine(18, 1998, "休み", 1);
  f.WriteRoster(text);
  const RosterReading r = ReadRoster(f.state->installation, f.state->roster, MakeDate(2004, 6, 1));
  EXPECT_EQ(r.listed.size(), 5000U);
  EXPECT_EQ(f.state->roster.count, 5000);
  EXPECT_EQ(f.state->roster.order[5000], 5000);
  ASSERT_EQ(r.leftOut.size(), 1U);
  EXPECT_EQ(r.leftOut[0].entry, 5001);
  EXPECT_EQ(r.leftOut[0].pupilNumber, 17);
  // The names are still placed by number.
  EXPECT_EQ(f.state->roster.names[17], "あふれ" + std::string(17, ' '));
  // Ten problems are named in the notice, the rest are counted.
  std::string many;
  // Twelve lines with pupil 0 make twelve left-out entries.
  for (int i = 0; i < 12; ++i) many += RosterLine(0, 1997, "x");
  f.WriteRoster(many);
  const std::string notice =
      RosterNotice(ReadRoster(f.state->installation, f.state->roster, MakeDate(2004, 6, 1)));
  // Entries 1 to 10 are named, and 11 and 12 are folded into a count of two.
  EXPECT_NE(notice.find("10件目"), std::string::npos);
  EXPECT_EQ(notice.find("11件目"), std::string::npos);
  EXPECT_NE(notice.find("ほか2件"), std::string::npos) << notice;
}

TEST(ReadRoster, FirstReadingOfTheRunIsKnown) {
  RosterFolder f;
  // No roster file is written, so even a read that finds nothing counts as the first reading.
  EXPECT_TRUE(RosterNotReadYet(f.state->roster));
  ReadRoster(f.state->installation, f.state->roster, MakeDate(2004, 6, 1));
  EXPECT_FALSE(RosterNotReadYet(f.state->roster));
}

TEST(CheckRoster, CleanRosterReportsNothing) {
  RosterFolder f;
  // The two empty lines at the end must not be reported.
  f.WriteRoster(RosterLine(1, 1997, "一") + RosterLine(2, 1998, "二", 1) + "\r\n\r\n");
  std::ostringstream report;
  EXPECT_TRUE(
      CheckRosterFile(f.state->installation, f.state->roster, MakeDate(2004, 6, 1), report));
  EXPECT_EQ(report.str(), "");
}

// A short line, an empty line inside the file, pupil 6000, and pupil 4 twice, one of them at
// status 1, are each reported and make the check return false.
TEST(CheckRoster, ListsEveryProblemOnItsOwnLine) {
  RosterFolder f;
  // The hand-written line ends after the status field and its comma: 7 fields against the 8 that
  // RosterLine writes.
  f.WriteRoster(RosterLine(1, 1997, "一") + "2,1997,0,0,二,0,\r\n" + "\r\n" +
                RosterLine(6000, 1997, "大") + RosterLine(4, 1997, "四") +
                RosterLine(4, 1999, "四2", 1));
  std::ostringstream report;
  EXPECT_FALSE(
      CheckRosterFile(f.state->installation, f.state->roster, MakeDate(2004, 6, 1), report));
  const std::string text = report.str();
  EXPECT_NE(text.find("2行目の項目が 7 個です"), std::string::npos) << text;
  EXPECT_NE(text.find("3行目が空です"), std::string::npos) << text;
  EXPECT_NE(text.find("番号 6000"), std::string::npos) << text;
  EXPECT_NE(text.find("番号 4 が 2 件あります"), std::string::npos) << text;

  // A folder without a roster file fails the check with a not-found message.
  RosterFolder missing;
  std::ostringstream report2;
  EXPECT_FALSE(CheckRosterFile(missing.state->installation, missing.state->roster,
                               MakeDate(2004, 6, 1), report2));
  EXPECT_NE(report2.str().find("見つからない"), std::string::npos);
}

}  // namespace
}  // namespace numora
