// Class lists as school-affairs systems and spreadsheets save them, the class file beside the
// roster, merges that never give a child's number to another child, and the close of a year.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/report/class_report.h"
#include "core/roster/class_file.h"
#include "core/roster/class_merge.h"
#include "core/roster/roster.h"
#include "core/roster/roster_import.h"
#include "roster_test_support.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

// Checks how class lists become pupils to import, how the class file beside the roster is written
// and read back, how a list is merged into a school's roster, and how the roster reading applies
// the class file. ParseRosterCsv turns raw bytes into ImportedPupil rows or problems naming line
// and column; PlanClassMerge then matches those rows against a SchoolRoster's tables, entry pupils
// and pupils with runs. ClassFileText and ParseClassFile must give back the same text, and
// ReadRoster hides pupils the class file marks as gone. Fixture reads a sample file as raw bytes
// so that each encoding reaches the parser unchanged.
std::string Fixture(const char* name) {
  std::ifstream in(fs::path(NUMORA_FIXTURES) / "class_lists" / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The options shared by the lists keyed by the school's numbers: merging on, a primary school; the
// table test below builds the same options with merging chosen case by case.
const ImportOptions kMerge{true, SchoolKind::kPrimary, 4};

TEST(ClassListImport, ReadsTheListsLibreOfficeSavesInEveryEncoding) {
  const struct {
    const char* file;
    const char* encoding;
  } files[] = {{"class41_utf16.txt", "UTF-16"}, {"class41_cp932.csv", "Shift_JIS"}};
  for (const auto& f : files) {
    const std::string bytes = Fixture(f.file);
    ASSERT_FALSE(bytes.empty()) << f.file;
    const RosterImport list = ParseRosterCsv(bytes, 2026, kMerge);
    // The message after << is built only when the assertion fails, so problems[0] is read only
    // when there is one; the same holds wherever this pattern recurs below.
    ASSERT_TRUE(list.problems.empty()) << f.file << ": " << list.problems[0];
    // The parser reports the encoding it detected; only a part of the name is checked, so a longer
    // name that includes it still passes.
    EXPECT_NE(list.encodingName.find(f.encoding), std::string::npos) << list.encodingName;
    ASSERT_EQ(list.pupils.size(), 3U) << f.file;
    const ImportedPupil& first = list.pupils[0];
    // The student number stays text, so "0012" does not turn into 12.
    EXPECT_EQ(first.studentId, "0012") << f.file;  // leading zeros kept
    EXPECT_EQ(first.name, "青木　はな");
    EXPECT_EQ(first.kana, "あおき はな");
    EXPECT_EQ(first.classText, "1");
    EXPECT_EQ(first.attendance, 1);
    EXPECT_EQ(first.birthYear, 2016);
    EXPECT_EQ(list.pupils[2].name, "上田, りく");
    // Born on 31 March 2017: the school year of 2016, fourth grade in 2026.
    EXPECT_EQ(list.pupils[2].birthYear, 2016);
    EXPECT_EQ(list.pupils[2].line, 4);
  }
}

TEST(ClassListImport, NamesEveryLostCharacterByLineAndColumnAndWritesNothing) {
  // Saved as Shift_JIS, 𠮷 became "?".
  RosterImport list = ParseRosterCsv(Fixture("lost_cp932.csv"), 2026, kMerge);
  ASSERT_EQ(list.problems.size(), 1U);
  // The message names the line, the column with its heading and the character position, and the
  // check is only on how it begins.
  EXPECT_EQ(list.problems[0].rfind("3 行目: 2 列目（氏名）の 1 文字目が「?」です。", 0), 0U)
      << list.problems[0];
  EXPECT_NE(list.problems[0].find("Shift_JIS"), std::string::npos);
  // Kept by UTF-8, the same name is one the roster (CP932) cannot hold.
  const std::string utf8 = "学籍番号,氏名,学年\r\n1,青木　はな,4\r\n2,田中　𠮷男,4\r\n";
  list = ParseRosterCsv(utf8, 2026, kMerge);
  ASSERT_EQ(list.problems.size(), 1U);
  EXPECT_EQ(list.problems[0].rfind("3 行目: 2 列目（氏名）の 4 文字目の「𠮷」は", 0), 0U)
      << list.problems[0];
  // A question mark in a reading is lost too.
  list = ParseRosterCsv("学籍番号\t氏名\tふりがな\t学年\r\n1\t青木\t??き\t4\r\n", 2026, kMerge);
  ASSERT_EQ(list.problems.size(), 1U);
  EXPECT_NE(list.problems[0].find("3 列目（ふりがな）の 1 文字目"), std::string::npos)
      << list.problems[0];
}

TEST(ClassListImport, HeadingsAndCellsAsSchoolSystemsWriteThem) {
  const struct {
    const char* csv;
    SchoolKind kind;
    int birthYear;
    const char* classText;
    const char* problem;  // "" when the row is read
  } cases[] = {
      {"番号,名前,学年\r\n7,青木,小４\r\n", SchoolKind::kPrimary, 2016, "", ""},
      {"学籍番号,氏名,学年,組\r\n7,青木,4,１組\r\n", SchoolKind::kPrimary, 2016, "1", ""},
      {"学籍番号,氏名,学年,組\r\n7,青木,２,Ａ\r\n", SchoolKind::kLowerSecondary, 2012, "A", ""},
      {"学籍番号,氏名,生年月日\r\n7,青木,2017年4月1日\r\n", SchoolKind::kPrimary, 2016, "", ""},
      {"学籍番号,氏名,生年月日\r\n7,青木,20170402\r\n", SchoolKind::kPrimary, 2017, "", ""},
      {"学籍番号,氏名,学年\r\n7,青木,7\r\n", SchoolKind::kPrimary, 0, "", "2 行目: 学年「7」"},
      {"学籍番号,氏名,学年\r\n7,青木,4\r\n7,井上,小4\r\n", SchoolKind::kPrimary, 0, "",
       "3 行目: 学籍番号 7 は 2 行目と同じです"},
      {"氏名,学年\r\n青木,4\r\n青木,4\r\n", SchoolKind::kPrimary, 0, "",
       "3 行目: 同じ名前と生まれ年度の人が 2 行目にいます"},
      {"学籍番号,氏名,生年月日\r\n7,青木,5/3/16\r\n", SchoolKind::kPrimary, 0, "",
       "2 行目: 生年月日「5/3/16」"},
      {"学籍番号,氏名\r\n7,青木\r\n", SchoolKind::kPrimary, 0, "",
       "1 行目: 見出しの行に「学年」「生年月日」「生まれ年度」"},
  };
  for (const auto& c : cases) {
    // A heading that starts with "番号," is read as a replacing import and every other heading as a
    // merge, so the first case also shows a plain number column accepted without merging.
    const bool merge = std::string(c.csv).rfind("番号,", 0) != 0;
    const RosterImport list = ParseRosterCsv(c.csv, 2026, ImportOptions{merge, c.kind, 4});
    // An empty problem means the row must be read; otherwise only the start of the first problem
    // is compared.
    if (*c.problem != '\0') {
      ASSERT_FALSE(list.problems.empty()) << c.csv;
      EXPECT_EQ(list.problems[0].rfind(c.problem, 0), 0U) << list.problems[0];
      continue;
    }
    ASSERT_TRUE(list.problems.empty()) << c.csv << list.problems[0];
    ASSERT_EQ(list.pupils.size(), 1U);
    EXPECT_EQ(list.pupils[0].birthYear, c.birthYear) << c.csv;
    EXPECT_EQ(list.pupils[0].classText, c.classText) << c.csv;
  }
  // A replacing import cannot take a list keyed by the school's numbers.
  const RosterImport replace = ParseRosterCsv("学籍番号,氏名,学年\r\n7,青木,4\r\n", 2026);
  ASSERT_FALSE(replace.problems.empty());
  EXPECT_NE(replace.problems[0].find("--merge"), std::string::npos);
}

TEST(ClassFile, KeepsWhatItIsGivenAndRefusesADamagedLine) {
  ClassData data;
  data.schoolYear = 2026;
  // The fields in order: student number, class, attendance number, reading, standing.
  data.pupils[3] = {"0012", "1", 5, "あおき はな", PupilStanding::kEnrolled};
  // The student number "=1+1" is written with a leading apostrophe, as the expected text shows.
  data.pupils[9] = {"=1+1", "", 0, "", PupilStanding::kMovedAway};
  data.pupils[4000] = {"", "", 0, "", PupilStanding::kGraduated};
  // The expected text begins with a UTF-8 byte order mark, then the year line and the heading; a
  // zero attendance number and empty strings become empty fields, and the standings are written as
  // 在籍, 転出 and 卒業.
  const std::string text = ClassFileText(data);
  EXPECT_EQ(text,
            "\xEF\xBB\xBF年度,2026\r\n番号,学籍番号,組,出席番号,ふりがな,在籍\r\n"
            "3,0012,1,5,あおき はな,在籍\r\n9,'=1+1,,,,転出\r\n4000,,,,,卒業\r\n");
  const Result<ClassData> read = ParseClassFile(text, "x");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value().schoolYear, 2026);
  // Writing what was read must give the very same bytes, mark and quote included.
  EXPECT_EQ(ClassFileText(read.value()), text);
  const struct {
    const char* text;
    const char* said;
  } damaged[] = {
      {"番号,学籍番号,組,出席番号,ふりがな,在籍\r\n5001,,,,,在籍\r\n", "2 行目"},
      {"番号,学籍番号,組,出席番号,ふりがな,在籍\r\n3,,1,x,,在籍\r\n", "出席番号は数"},
      {"番号,学籍番号,組,出席番号,ふりがな,在籍\r\n3,,1,1,,休み\r\n", "在籍・転出・卒業"},
      {"3,,1,1,,在籍\r\n", "見出しの行"},
      {"年度,26\r\n", "西暦4けた"},
  };
  // Each damaged text must fail with a message holding the given part: a pupil number of 5001, a
  // non-numeric attendance number, an unknown standing, a missing heading and a two-digit year.
  for (const auto& d : damaged) {
    const Result<ClassData> bad = ParseClassFile(d.text, "x");
    ASSERT_FALSE(bad.ok()) << d.text;
    EXPECT_NE(bad.failure().message.find(d.said), std::string::npos) << bad.failure().message;
  }
}

// A school of three pupils in the tables; numbers 1, 2 and 5 are in the roster, runs are stored
// under 2 and under 9 (a pupil long gone from the roster).
SchoolRoster SmallSchool() {
  SchoolRoster school;
  auto put = [&](int p, const char* name, int birthYear) {
    school.tables.names[static_cast<size_t>(p)] = RosterText(name);
    school.tables.birthYears[static_cast<size_t>(p)] = birthYear;
    school.entryPupils.push_back(p);
  };
  put(1, "青木　はな", 2016);
  put(2, "井上　そら", 2016);
  put(5, "上田　りく", 2016);
  school.tables.classes[1].studentId = "0012";
  school.tables.classes[1].classText = "1";
  school.tables.classes[5].classText = "1";
  school.tables.classes[5].standing = PupilStanding::kMovedAway;
  // Runs under 9 with no roster entry still count as a used number when new pupils are numbered.
  school.pupilsWithRuns = {2, 9};
  school.tables.schoolYear = 2026;
  return school;
}

TEST(ClassMerge, MatchesKnownChildrenAndGivesNewOnesNumbersNoRunHasEverUsed) {
  const SchoolRoster school = SmallSchool();
  // 青木 is written with a half-width space yet matched by student number; 井上 has no number and is
  // matched by name and birth year; 0099 is new; 上田 has no number and was marked moved away.
  const RosterImport list = ParseRosterCsv(
      "学籍番号,氏名,学年,組,出席番号\r\n0012,青木 はな,4,2,1\r\n,井上　そら,4,2,2\r\n"
      "0099,江藤　みお,4,2,3\r\n,上田　りく,4,2,4\r\n",
      2026, kMerge);
  ASSERT_TRUE(list.problems.empty()) << list.problems[0];
  const ClassMerge merge = PlanClassMerge(school, list, 2026);
  ASSERT_TRUE(merge.problems.empty()) << merge.problems[0];
  ASSERT_EQ(merge.pupils.size(), 4U);
  EXPECT_EQ(merge.pupils[0].pupilNumber, 1);
  EXPECT_EQ(merge.pupils[0].match, MatchKind::kByStudentId);
  // The class before comes from grade 4 and the class "1" in the tables.
  EXPECT_EQ(merge.pupils[0].classBefore, "4年1組");
  EXPECT_EQ(merge.pupils[1].pupilNumber, 2);
  EXPECT_EQ(merge.pupils[1].match, MatchKind::kByNameAndBirthYear);
  // Above every number of the roster, the class file and the runs: 9 has runs.
  EXPECT_EQ(merge.pupils[2].pupilNumber, 10);
  EXPECT_EQ(merge.pupils[2].match, MatchKind::kNew);
  EXPECT_EQ(merge.pupils[3].pupilNumber, 5);
  // 上田 matched pupil 5, whose standing was moved away, so the plan marks a return and sets the
  // standing back to enrolled.
  EXPECT_TRUE(merge.pupils[3].comesBack);
  // Only the new pupil 10 is appended to the roster text; matched pupils change only the class
  // data.
  EXPECT_EQ(merge.appendedRoster, "10,2016,0,0,江藤　みお,0,,\r\n");
  EXPECT_EQ(merge.classes.pupils[2].classText, "2");
  EXPECT_EQ(merge.classes.pupils[2].attendance, 2);
  EXPECT_EQ(merge.classes.pupils[10].studentId, "0099");
  EXPECT_EQ(merge.classes.pupils[5].standing, PupilStanding::kEnrolled);
  EXPECT_TRUE(merge.missing.empty());

  // A list of 青木 alone: 井上, of the same grade and in no class, is reported, never dropped;
  // 上田 has left and is not.
  const ClassMerge part = PlanClassMerge(
      school, ParseRosterCsv("学籍番号,氏名,学年,組\r\n0012,青木,4,2\r\n", 2026, kMerge), 2026);
  ASSERT_TRUE(part.problems.empty()) << part.problems[0];
  EXPECT_EQ(part.missing, std::vector<int>({2}));
  // No new pupil, so nothing is appended.
  EXPECT_EQ(part.appendedRoster, "");
}

TEST(ClassMerge, RefusesWhatItCannotTellApart) {
  SchoolRoster school = SmallSchool();
  school.tables.names[7] = RosterText("井上　そら");
  school.tables.birthYears[7] = 2016;
  school.entryPupils.push_back(7);
  const struct {
    const char* csv;
    const char* said;
  } cases[] = {
      {"氏名,学年\r\n井上　そら,4\r\n",
       "2 行目: 「井上　そら」に当たる人が名簿に 2 人います（番号 2, 7）"},
      {"学籍番号,氏名,学年\r\n0012,青木　はな,5\r\n",
       "2 行目: 学籍番号 0012 の「青木　はな」は名簿では 2016"},
  };
  for (const auto& c : cases) {
    const RosterImport list = ParseRosterCsv(c.csv, 2026, kMerge);
    // Both lists parse cleanly; the refusal comes from the merge plan alone.
    ASSERT_TRUE(list.problems.empty()) << list.problems[0];
    const ClassMerge merge = PlanClassMerge(school, list, 2026);
    ASSERT_EQ(merge.problems.size(), 1U) << c.csv;
    EXPECT_EQ(merge.problems[0].rfind(c.said, 0), 0U) << merge.problems[0];
  }
}

// Missing is limited to the classes the list names: here class 1, where 井上 now sits.
TEST(ClassMerge, ReportsWhoOfTheListsClassesIsMissing) {
  SchoolRoster school = SmallSchool();
  school.tables.classes[2].classText = "1";
  school.tables.names[3] = RosterText("江藤　みお");  // 2組: another class, not missing
  school.tables.birthYears[3] = 2016;
  school.tables.classes[3].classText = "2";
  school.entryPupils.push_back(3);
  const ClassMerge merge = PlanClassMerge(
      school, ParseRosterCsv("学籍番号,氏名,学年,組\r\n0012,青木　はな,4,1\r\n", 2026, kMerge),
      2026);
  ASSERT_TRUE(merge.problems.empty()) << merge.problems[0];
  EXPECT_EQ(merge.missing, std::vector<int>({2})) << "5 has left, 3 is in 2組";
}

// By attendance: class "2" first (pupil 3 with number 1, then pupil 2), then "10", so classes
// compare as numbers, then the letter "A", and the pupil with no class last; by reading: あ, い, う,
// え, and the empty reading last.
TEST(ClassOrder, ByClassAndAttendanceOrByReading) {
  RosterTables t;
  const struct {
    int pupil;
    const char* classText;
    int attendance;
    const char* kana;
  } pupils[] = {
      {1, "10", 1, "あ"}, {2, "2", 2, ""}, {3, "2", 1, "う"}, {4, "", 0, "い"}, {5, "A", 1, "え"}};
  std::vector<int> order;
  for (const auto& p : pupils) {
    t.classes[static_cast<size_t>(p.pupil)] = {"", p.classText, p.attendance, p.kana,
                                               PupilStanding::kEnrolled};
    t.names[static_cast<size_t>(p.pupil)] = RosterText("名");
    order.push_back(p.pupil);
  }
  std::vector<int> byClass = order;
  SortPupils(t, PupilOrder::kAttendance, byClass);
  EXPECT_EQ(byClass, std::vector<int>({3, 2, 1, 5, 4}));
  std::vector<int> byKana = order;
  SortPupils(t, PupilOrder::kKana, byKana);
  EXPECT_EQ(byKana, std::vector<int>({1, 4, 3, 5, 2}));
}

TEST(ClassFile, PupilsWhoLeftAreNotListedButKeepTheirTables) {
  testing::RosterFolder folder;
  folder.WriteRoster(testing::RosterLine(1, 2016, "青木") + testing::RosterLine(2, 2016, "井上") +
                     testing::RosterLine(3, 2016, "上田", 1));
  ClassData data;
  data.pupils[2].standing = PupilStanding::kMovedAway;
  data.pupils[1].classText = "1";
  // The class file is written into the same installation that ReadRoster reads below.
  ASSERT_TRUE(WriteClassFile(folder.state->installation, data).ok());
  RosterTables tables;
  const RosterReading reading =
      ReadRoster(folder.state->installation, tables, 46000);  // a day in 2025
  // Pupil 2 moved away and is not listed, yet his name stays in the tables.
  ASSERT_EQ(reading.listed.size(), 1U);
  EXPECT_EQ(reading.listed[0].pupilNumber, 1);
  EXPECT_EQ(reading.leftSchool, 1);
  EXPECT_EQ(tables.count, 1);
  EXPECT_EQ(TrimSpaces(tables.names[2]), "井上");
  EXPECT_EQ(tables.classes[1].classText, "1");

  // A damaged class file hides no one and is told about.
  ASSERT_TRUE(WriteWholeFile(ClassFilePath(folder.state->installation), "番号\r\nx\r\n"));
  const RosterReading again = ReadRoster(folder.state->installation, tables, 46000);
  EXPECT_EQ(again.listed.size(), 2U);
  EXPECT_NE(RosterNotice(again).find("学級名簿「学級名簿.txt」の 2 行目"), std::string::npos)
      << RosterNotice(again);
}

}  // namespace
}  // namespace numora
