// The results browser's lines, the edit panel's figures and input checks, and the corrections on a
// results file written into a temporary folder: change in place, delete, the refusal of a record
// that changed since it was shown, and the correction log.

#include "core/admin/results_browser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/admin/correction_log.h"
#include "core/admin/results_csv.h"
#include "core/app/app_state.h"
#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/utf8_text.h"
#include "core/records/sentinels.h"
#include "core/roster/roster.h"
#include "core/roster/roster_test_support.h"
#include "support/fakes.h"
#include "support/outcome.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

// Builds a stored run on 2026/12/<day> at <hour>:11:12, so the browser lines in this file read
// "2026/12/09 10:11:12" by default. The school code must be at least five bytes long, because
// exactly five are copied. Five blanks stand for a record that carries no code.
ResultRecord StoredRun(int pupil, int level, int seconds, const char* code = "12345", int day = 9,
                       int hour = 10) {
  ResultRecord r;
  r.runDate = MakeDate(2026, 12, day);
  // The time of day is built on the date 1899-12-30, and the lines show only its clock part,
  // 10:11:12.
  r.runTime = MakeDateTime(1899, 12, 30, hour, 11, 12);
  r.pupilNumber = static_cast<int16_t>(pupil);
  r.level = static_cast<int16_t>(level);
  r.seconds = seconds;
  std::memcpy(r.schoolCode.data(), code, 5);
  return r;
}

// A state with a school and three roster names, without any file.
std::unique_ptr<AppState> SchoolState(const char* code = "12345") {
  auto state = std::make_unique<AppState>();
  state->installation.schoolCode = code;
  state->installation.schoolName = "ヌモラ塾";
  state->roster.names[3] = RosterText("山田太郎");
  state->roster.grades[3] = "小３";
  // A fifteen-character name checks that the name column is cut to six characters.
  state->roster.names[12] = RosterText("あいうえおかきくけこさしすせそ");
  state->roster.grades[12] = "中１";
  state->roster.names[4] = RosterText("佐藤花子");
  state->roster.grades[4] = "小５";
  return state;
}

// what labels the case in failure output. number is the record number printed at the start of the
// line. recordCount is the size of the file, which sets how wide that number is printed.
struct LineCase {
  const char* what;
  const char* installationCode;
  uint32_t number;
  uint32_t recordCount;
  ResultRecord record;
  const char* expected;
};

class BrowserLineTest : public ::testing::TestWithParam<LineCase> {};

// BrowserLineText takes the record number and the count separately: the count decides the padding,
// and the number decides the digits.
TEST_P(BrowserLineTest, BuildsThePiecesInOrder) {
  const LineCase& c = GetParam();
  const auto state = SchoolState(c.installationCode);
  EXPECT_EQ(BrowserLineText(state->installation, state->roster, c.number, c.recordCount, c.record),
            c.expected)
      << c.what;
}

// The cases show the rules. The school column shows the school's own name only when the record's
// code equals the installation's code. A blank code on either side gives 他塾. A pupil without a
// roster entry (77, -7) gets blank name and grade columns. A time of 90000 seconds or more reads
// 時間切れ. The seconds field keeps only the last five characters, so -123456 shows as 23456 and
// INT32_MIN shows as 83648. The level is not cut (ﾚﾍﾞﾙ-3). Record numbers take four cells below
// 10000 and five at 12345.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserLineTest,
    ::testing::Values(
        LineCase{"own school", "12345", 1, 5, StoredRun(3, 2, 46),
                 "   1 2026/12/09　 10:11:12ﾚﾍﾞﾙ2　   46秒 　   3 山田太郎　　 小３ ヌモラ塾"},
        LineCase{"another school's code", "12345", 2, 5, StoredRun(3, 2, 46, "54321"),
                 "   2 2026/12/09　 10:11:12ﾚﾍﾞﾙ2　   46秒 　   3 山田太郎　　 小３ 他塾"},
        LineCase{"a record without code", "12345", 2, 5, StoredRun(3, 2, 46, "     "),
                 "   2 2026/12/09　 10:11:12ﾚﾍﾞﾙ2　   46秒 　   3 山田太郎　　 小３ 他塾"},
        LineCase{"an installation without code", "", 2, 5, StoredRun(3, 2, 46, "     "),
                 "   2 2026/12/09　 10:11:12ﾚﾍﾞﾙ2　   46秒 　   3 山田太郎　　 小３ 他塾"},
        LineCase{"pupil without roster entry", "12345", 3, 5, StoredRun(77, 1, 5),
                 "   3 2026/12/09　 10:11:12ﾚﾍﾞﾙ1　    5秒 　  77 　　　　　　 　　 ヌモラ塾"},
        LineCase{"pupil number outside the roster's range", "12345", 3, 5, StoredRun(-7, 1, 5),
                 "   3 2026/12/09　 10:11:12ﾚﾍﾞﾙ1　    5秒 　  -7 　　　　　　 　　 ヌモラ塾"},
        LineCase{"long name cut to six characters", "12345", 4, 5,
                 StoredRun(12, 4, 123, "12345", 1, 9),
                 "   4 2026/12/01　 09:11:12ﾚﾍﾞﾙ4　  123秒 　  12 あいうえおか 中１ ヌモラ塾"},
        LineCase{"time-out", "12345", 5, 5, StoredRun(4, 3, kTimeOutSeconds),
                 "   5 2026/12/09　 10:11:12ﾚﾍﾞﾙ3　時間切れ　   4 佐藤花子　　 小５ ヌモラ塾"},
        LineCase{"a time of 90000 seconds or more is a time-out", "12345", 5, 5,
                 StoredRun(4, 3, 123456),
                 "   5 2026/12/09　 10:11:12ﾚﾍﾞﾙ3　時間切れ　   4 佐藤花子　　 小５ ヌモラ塾"},
        LineCase{"negative figures, cut like the others", "12345", 5, 5, StoredRun(4, -3, -123456),
                 "   5 2026/12/09　 10:11:12ﾚﾍﾞﾙ-3　23456秒 　   4 佐藤花子　　 小５ ヌモラ塾"},
        LineCase{"the smallest stored time", "12345", 5, 5,
                 StoredRun(4, 3, std::numeric_limits<int32_t>::min()),
                 "   5 2026/12/09　 10:11:12ﾚﾍﾞﾙ3　83648秒 　   4 佐藤花子　　 小５ ヌモラ塾"},
        LineCase{"five-digit record number", "12345", 12345, 12345, StoredRun(4, 3, 40),
                 "12345 2026/12/09　 10:11:12ﾚﾍﾞﾙ3　   40秒 　   4 佐藤花子　　 小５ ヌモラ塾"},
        LineCase{"small number in a file of five-digit numbers", "12345", 7, 10000,
                 StoredRun(4, 3, 40),
                 "    7 2026/12/09　 10:11:12ﾚﾍﾞﾙ3　   40秒 　   4 佐藤花子　　 小５ ヌモラ塾"}));

// The width is four up to 9999 and grows by one for each further digit. Right-aligning every
// number to one width makes the text order match the number order, because a blank sorts before
// any digit.
TEST(BrowserLines, RecordNumberWidthKeepsTextOrderAsRecordOrder) {
  EXPECT_EQ(RecordNumberWidth(0), 4);
  EXPECT_EQ(RecordNumberWidth(9999), 4);
  EXPECT_EQ(RecordNumberWidth(10000), 5);
  EXPECT_EQ(RecordNumberWidth(123456), 6);
  const auto state = SchoolState();
  std::vector<std::string> lines;
  // With a count of 10001 every number is padded to five cells: "    9" sorts before "   10",
  // which sorts before "10001".
  for (uint32_t n : {9u, 10u, 9999u, 10000u, 10001u}) {
    lines.push_back(
        BrowserLineText(state->installation, state->roster, n, 10001, StoredRun(3, 1, 30)));
  }
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
}

// The heads stand over their columns: every column begins at the same half-width cell in the
// heads and in the lines, a time-out, a pupil without a roster entry and a name with half-width
// characters included.
TEST(BrowserLines, HeadsStandOverTheirColumns) {
  auto state = SchoolState();
  // A name of ASCII and half-width kana, with an empty grade, checks that the columns are measured
  // in cells and not in characters.
  state->roster.names[5] = RosterText("Ann ｱﾝ");
  state->roster.grades[5] = "";
  // The counts 5 and 12345 give number widths of 4 and 5, so the heads must shift along with the
  // wider numbers.
  for (const uint32_t count : {5u, 12345u}) {
    SCOPED_TRACE(count);
    const std::string heads = BrowserHeadingText(count);
    // cellOf returns the half-width cell where the piece begins. When the piece is not found it
    // returns 9999, so the comparisons fail instead of matching by chance.
    auto cellOf = [](const std::string& text, std::string_view piece) {
      const size_t at = text.find(piece);
      return at == std::string::npos ? size_t{9999} : CellWidth(text.substr(0, at));
    };
    const size_t number = static_cast<size_t>(RecordNumberWidth(count));
    // The head "記録" is right-aligned like the numbers: it ends at the last cell of the number
    // column.
    EXPECT_EQ(cellOf(heads, "記録") + CellWidth("記録"), number);
    for (const ResultRecord& r : {StoredRun(3, 2, 46), StoredRun(4, 3, kTimeOutSeconds),
                                  StoredRun(77, 1, 5), StoredRun(5, 1, 1234)}) {
      const std::string line = BrowserLineText(state->installation, state->roster, 5, count, r);
      SCOPED_TRACE(line);
      EXPECT_EQ(cellOf(heads, "日付"), cellOf(line, "2026/12/09"));
      EXPECT_EQ(cellOf(heads, "時刻"), cellOf(line, "10:11:12"));
      EXPECT_EQ(cellOf(heads, "ﾚﾍﾞﾙ"), cellOf(line, "ﾚﾍﾞﾙ"));
      // The head of the times ends where "秒" ends; "時間切れ" fills the column, the blank after
      // "秒" included.
      EXPECT_EQ(cellOf(heads, "時間") + CellWidth("時間"),
                r.seconds >= 90000 ? cellOf(line, "時間切れ") + CellWidth("時間切れ") - 1
                                   : cellOf(line, "秒") + CellWidth("秒"));
      EXPECT_EQ(cellOf(heads, "学校"), cellOf(line, "ヌモラ塾"));
      // The grade column begins five cells before the school: four cells for a grade such as 小３,
      // then one blank.
      EXPECT_EQ(cellOf(heads, "学年"), cellOf(line, "ヌモラ塾") - 5);
      // The name column begins 18 cells before the school: 12 cells for six full-width characters,
      // a blank, 4 cells of grade, and a blank.
      EXPECT_EQ(cellOf(heads, "名前"), cellOf(line, "ヌモラ塾") - 18);
    }
  }
}

// The cells are the same pieces as a line but without padding. Record 17 carries code 54321, not
// the installation's 12345, so its school cell reads 他塾.
TEST(BrowserLines, CellsAndTheDeletionQuestionNameTheRun) {
  const auto state = SchoolState("12345");
  const BrowserCells c =
      BrowserLineCells(state->installation, state->roster, 17, StoredRun(3, 2, 46, "54321"));
  EXPECT_EQ(c.record, "17");
  EXPECT_EQ(c.date, "2026/12/09");
  EXPECT_EQ(c.time, "10:11:12");
  EXPECT_EQ(c.level, "ﾚﾍﾞﾙ2");
  EXPECT_EQ(c.seconds, "46秒");
  EXPECT_EQ(c.pupil, "3");
  EXPECT_EQ(c.name, "山田太郎");
  EXPECT_EQ(c.grade, "小３");
  EXPECT_EQ(c.school, "他塾");
  EXPECT_EQ(
      BrowserLineCells(state->installation, state->roster, 1, StoredRun(3, 2, kTimeOutSeconds))
          .seconds,
      "時間切れ");
  EXPECT_EQ(BrowserLineCells(state->installation, state->roster, 1, StoredRun(3, 2, 5)).school,
            "ヌモラ塾");
  // The deletion question names the run by its record number, pupil number and name, level, date,
  // time of day, and time, each on its own line after a blank line.
  EXPECT_EQ(BrowserDeletionQuestion(state->roster, 17, StoredRun(3, 2, 46)),
            "本当に消去しますか\n\n記録番号：17\n名前：3 山田太郎\nレベル：ﾚﾍﾞﾙ2\n"
            "日付：2026/12/09\n時刻：10:11:12\n時間：46秒");
  const std::string unknown =
      BrowserDeletionQuestion(state->roster, 2, StoredRun(77, 1, kTimeOutSeconds));
  // A pupil number without a roster entry is marked after the number. A time-out shows as 時間切れ,
  // just as in the lines.
  EXPECT_NE(unknown.find("名前：77 （名簿にない番号）"), std::string::npos) << unknown;
  EXPECT_NE(unknown.find("時間：時間切れ"), std::string::npos) << unknown;
}

// The correction log as the browser shows it: newest first, each run named by its content, the
// record number it had then, and for lines of older copies (no names) the number's name now.
TEST(CorrectionLogView, NamesTheRunByItsContent) {
  const auto state = SchoolState();
  ResultRecord before = StoredRun(3, 2, 46);
  ResultRecord after = before;
  after.seconds = 45;
  ResultRecord moved = before;
  moved.pupilNumber = 4;
  // The log is written oldest first with CR LF line ends. It ends with a hand-written note and an
  // empty line, and those lines do not follow the log's format.
  const std::string log =
      ChangeLogLine(MakeDateTime(2026, 12, 10, 9, 0, 0), 12, before, after, "山田　太郎") + "\r\n" +
      DeletionLogLine(MakeDateTime(2026, 12, 11, 9, 0, 0), 7, StoredRun(4, 1, kTimeOutSeconds),
                      "佐藤花子") +
      "\r\n" + ChangeLogLine(MakeDateTime(2026, 12, 12, 9, 0, 0), 3, before, moved) + "\r\n" +
      DeletionLogLine(MakeDateTime(2026, 12, 13, 9, 0, 0), 2, StoredRun(99, 1, 30)) + "\r\n" +
      ChangeLogLine(MakeDateTime(2026, 12, 14, 9, 0, 0), 5, before, moved, "山田太郎", "佐藤花子") +
      "\r\nメモ（手で書いた行）\r\n\r\n";
  // The display reverses the file's order, so the note comes first and the empty line is dropped.
  // When the pupil is the same before and after, one name is shown and the times are joined by "→"
  // (46秒 → 45秒). A full-width blank inside a stored name is shown as a half-width blank. Lines
  // without names get the pupil's current roster name, except pupil 99, who is not on the roster.
  const std::vector<std::string> lines = CorrectionLogDisplayLines(log, state->roster);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "メモ（手で書いた行）",
                "2026/12/14 09:00:00　変更　山田太郎（番号3） → 佐藤花子（番号4）　"
                "2026/12/09 10:11:12　ﾚﾍﾞﾙ2　46秒　（そのときの記録番号 5）",
                "2026/12/13 09:00:00　消去　番号99（記録に名前なし）　2026/12/09 10:11:12　"
                "ﾚﾍﾞﾙ1　30秒　（そのときの記録番号 2）",
                "2026/12/12 09:00:00　変更　番号3（記録に名前なし。今の名簿では 山田太郎） → "
                "番号4（記録に名前なし。今の名簿では 佐藤花子）　2026/12/09 10:11:12　ﾚﾍﾞﾙ2　"
                "46秒　（そのときの記録番号 3）",
                "2026/12/11 09:00:00　消去　佐藤花子（番号4）　2026/12/09 10:11:12　ﾚﾍﾞﾙ1　"
                "時間切れ　（そのときの記録番号 7）",
                "2026/12/10 09:00:00　変更　山田 太郎（番号3）　2026/12/09 10:11:12　ﾚﾍﾞﾙ2　"
                "46秒 → 45秒　（そのときの記録番号 12）",
            }));
  // An empty log gives no display lines at all.
  EXPECT_TRUE(CorrectionLogDisplayLines("", state->roster).empty());
}

// Records of level 0 are not listed. The listed records keep their 1-based place in the file as
// their number, so levels {1,0,2,0,3} show records 1, 3 and 5.
TEST(BrowserLines, SkipLevelZeroAndKeepRecordOrder) {
  const auto state = SchoolState();
  struct Case {
    std::vector<int> levels;
    std::vector<uint32_t> shown;
  };
  for (const Case& c : {Case{{0, 0, 0}, {}}, Case{{1, 0, 2, 0, 3}, {1, 3, 5}}, Case{{2, 2}, {1, 2}},
                        Case{{}, {}}}) {
    // The records lie back to back in slots of kResultRecordSize bytes. The seconds of each record
    // are set to its index, so that the line can be matched to its record.
    std::vector<unsigned char> bytes(c.levels.size() * kResultRecordSize);
    for (size_t i = 0; i < c.levels.size(); ++i) {
      EncodeResultRecord(StoredRun(3, c.levels[i], static_cast<int>(i)),
                         bytes.data() + i * kResultRecordSize);
    }
    const BrowserList list(state->installation, state->roster, std::move(bytes));
    ASSERT_EQ(list.size(), c.shown.size());
    for (size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(list.RecordNumber(i), c.shown[i]);
      EXPECT_EQ(list.Line(i).substr(0, 4), AlignRight(std::to_string(c.shown[i]), 4));
      // The seconds equal the number minus one, which proves that Record(i) read the record at the
      // listed number and not the i-th record of the file.
      EXPECT_EQ(list.Record(i).seconds, static_cast<int>(c.shown[i] - 1));
    }
  }
}

TEST(BrowserLines, SelectionAfterDeletionAndChange) {
  const auto state = SchoolState();
  // Records 1 to 7, records 3 and 6 of level 0: lines show 1, 2, 4, 5, 7.
  std::vector<unsigned char> bytes(7 * kResultRecordSize);
  for (int i = 0; i < 7; ++i) {
    EncodeResultRecord(StoredRun(3, i == 2 || i == 5 ? 0 : 1, i),
                       bytes.data() + static_cast<size_t>(i) * kResultRecordSize);
  }
  const BrowserList list(state->installation, state->roster, std::move(bytes));
  struct Case {
    uint32_t deleted;
    size_t line;
  };
  // The record that followed now carries the deleted number; after the last, the last line.
  for (const Case& c : {Case{1, 0}, Case{3, 2}, Case{4, 2}, Case{6, 4}, Case{7, 4}, Case{8, 4}}) {
    EXPECT_EQ(list.LineAfterDeletion(c.deleted), c.line) << c.deleted;
  }
  // LineOfRecord finds the line that shows a record number. Record 3 has level 0 and has no line,
  // so the result is npos.
  EXPECT_EQ(list.LineOfRecord(4), 2u);
  EXPECT_EQ(list.LineOfRecord(3), std::string::npos);
  // An empty list has no line to select, so the result is npos.
  EXPECT_EQ(BrowserList{}.LineAfterDeletion(1), std::string::npos);
}

TEST(BrowserEditPanel, FiguresAndTheScrollBarRange) {
  const auto state = SchoolState();
  struct Case {
    int seconds;
    const char* text;
    int scroll;
  };
  // The scroll value is the time clamped to the range 0 to 6000: 6000 stays 6000, a time-out gives
  // 6000, and -5 gives 0. The text shows the stored value, except that a time-out reads 99999.
  for (const Case& c : {Case{45, "45", 45}, Case{6000, "6000", 6000},
                        Case{kTimeOutSeconds, "99999", 6000}, Case{-5, "-5", 0}}) {
    const EditPanelFigures f = DescribeForEdit(state->roster, 17, StoredRun(3, 2, c.seconds));
    EXPECT_EQ(f.timeText, c.text);
    EXPECT_EQ(f.scrollValue, c.scroll);
    EXPECT_EQ(f.recordNumber, "17");
    EXPECT_EQ(f.levelText, "ﾚﾍﾞﾙ2");
    EXPECT_EQ(f.dateText, "2026/12/09");
    EXPECT_EQ(f.gradeText, "小３");
    // The chooser text is the pupil number, " /  " with two blanks after the slash, and the roster
    // name as RosterText stores it.
    EXPECT_EQ(f.chooserText, "3 /  " + RosterText("山田太郎"));
  }
  EXPECT_EQ(DescribeForEdit(state->roster, 1, StoredRun(77, 1, 5)).gradeText, "");
  EXPECT_EQ(GradeOfPupil(state->roster, 4), "小５");
  // A number that is not in the roster, whether unfilled (77) or out of range (9999), gives an
  // empty grade.
  EXPECT_EQ(GradeOfPupil(state->roster, 9999), "");
}

struct ParseCase {
  const char* chooser;
  const char* time;
  bool ok;
  int pupil;
  int seconds;
};

class CorrectionInputTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CorrectionInputTest, AcceptsOrExplainsInJapanese) {
  const ParseCase& c = GetParam();
  // The pupil is checked first: its refusal is the one told when both are wrong.
  const Result<int16_t> pupil = PupilOfTypedChooserText(c.chooser);
  const Result<int32_t> seconds = SecondsOfTimeText(c.time);
  // The input counts as accepted only when both the pupil and the time parse.
  ASSERT_EQ(pupil && seconds, c.ok) << c.chooser << " " << c.time;
  if (c.ok) {
    EXPECT_EQ(pupil.value(), c.pupil);
    EXPECT_EQ(seconds.value(), c.seconds);
  } else {
    // Each refusal is of kind kRefused and tells the teacher that nothing was rewritten.
    const Failure& failure = !pupil ? pupil.failure() : seconds.failure();
    EXPECT_EQ(failure.kind, FailureKind::kRefused);
    EXPECT_NE(failure.message.find("何も書き換えていません"), std::string::npos) << failure.message;
  }
}

// The pupil is the number before the first '/', which may be written in full-width digits and may
// be followed by blanks of either width. It is accepted from 1 to 5000. The time is rounded to
// whole seconds (45.6 gives 46, 45.4 gives 45), and the decimal point may also be "．", "。" or "｡".
// 99999 parses to kTimeOutSeconds. A fraction in the pupil number, inner blanks, a minus sign,
// 100000 and an exponent are all refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorrectionInputTest,
    ::testing::Values(
        ParseCase{"3 /  山田太郎", "45.6", true, 3, 46},
        ParseCase{"3 /  山田太郎", "45.4", true, 3, 45}, ParseCase{"12/", " 40 ", true, 12, 40},
        ParseCase{"５０００ /  x", "４５．６", true, 5000, 46},
        // The same full-width forms as the standards editor: the kana input's "。" and "｡".
        ParseCase{"１２ /  x", "４５。６", true, 12, 46},
        ParseCase{"７　/ x", "４５｡４", true, 7, 45},
        ParseCase{"1 / a/b", "99999", true, 1, kTimeOutSeconds},
        ParseCase{"1 / x", "0", true, 1, 0}, ParseCase{"山田太郎", "40", false, 0, 0},
        ParseCase{"", "40", false, 0, 0}, ParseCase{"0 / x", "40", false, 0, 0},
        ParseCase{"5001 / x", "40", false, 0, 0}, ParseCase{"3.5 / x", "40", false, 0, 0},
        ParseCase{"abc / x", "40", false, 0, 0}, ParseCase{"3 / x", "abc", false, 0, 0},
        ParseCase{"3 / x", "", false, 0, 0}, ParseCase{"3 / x", "4 5", false, 0, 0},
        ParseCase{"3 / x", "-1", false, 0, 0}, ParseCase{"3 / x", "100000", false, 0, 0},
        ParseCase{"3 / x", "1e3", false, 0, 0}));

// A data folder with a results file and a roster in a temporary folder.
class BrowserFileTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder. The data folder path ends in '/', so the file paths
  // are built by appending names to it. The roster holds pupils 3, 4 and 9, and pupil 9 is written
  // with an extra argument.
  void SetUp() override {
    folder_ = std::make_unique<testing::RosterFolder>();
    state_ = std::move(folder_->state);
    state_->installation.dataFolder = PathText(folder_->root) + "/";
    state_->installation.schoolCode = "12345";
    state_->installation.schoolName = "ヌモラ塾";
    folder_->WriteRoster(testing::RosterLine(3, 2017, "山田太郎") +
                         testing::RosterLine(4, 2015, "佐藤花子") +
                         testing::RosterLine(9, 2012, "卒業生", 1));
  }

  std::string ResultsPath() const { return ResultsFilePath(state_->installation); }
  // Replaces the whole results file with the encoded records. An ASSERT failure here returns only
  // from this helper, so the calling test goes on.
  void WriteRecords(const std::vector<ResultRecord>& records) {
    std::string bytes(records.size() * kResultRecordSize, '\0');
    for (size_t i = 0; i < records.size(); ++i) {
      EncodeResultRecord(records[i],
                         reinterpret_cast<unsigned char*>(bytes.data()) + i * kResultRecordSize);
    }
    ASSERT_TRUE(WriteWholeFile(ResultsPath(), bytes));
  }
  std::string FileBytes(const std::string& path) const {
    // The path is handed over as UTF-8 through u8string, so that folder names in Japanese open
    // correctly. A file that cannot be opened reads as an empty string.
    std::ifstream in(fs::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<int> SecondsOnDisk() const {
    const std::string bytes = FileBytes(ResultsPath());
    std::vector<int> out;
    // Only whole records are decoded. Bytes left over after the last full slot are ignored.
    for (size_t i = 0; i + kResultRecordSize <= bytes.size(); i += kResultRecordSize) {
      out.push_back(
          DecodeResultRecord(reinterpret_cast<const unsigned char*>(bytes.data()) + i).seconds);
    }
    return out;
  }
  std::vector<std::string> LogLines() const {
    const Result<std::optional<std::string>> log = ReadCorrectionLog(state_->installation);
    EXPECT_TRUE(log) << log.failure().message;
    // A log that does not exist yet reads as empty. Text after the last '\n' is not returned as a
    // line.
    const std::string text = log && log.value() ? *log.value() : std::string();
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
      lines.push_back(text.substr(from, at - from));
    }
    return lines;
  }
  // Five runs of pupil 3 with seconds 10, 20, …, 50; odd spare bytes to see they are kept.
  std::vector<ResultRecord> FiveRuns() {
    std::vector<ResultRecord> runs;
    for (int i = 1; i <= 5; ++i) {
      // The levels are 1 + i % 3, which gives 2, 3, 1, 2 and 3, so no run has level 0 and all five
      // are listed. Record 2 has level 3 and 20 seconds.
      ResultRecord r = StoredRun(3, 1 + i % 3, 10 * i);
      // The spare and reserved bytes differ from record to record, so a write that moved or zeroed
      // them would show up in the byte comparisons.
      r.spareText = {'s', 'p', static_cast<char>('0' + i), ' ', 'x'};
      r.reservedText = {1, 2, 3, 4, static_cast<char>(i)};
      runs.push_back(r);
    }
    return runs;
  }

  std::unique_ptr<testing::RosterFolder> folder_;
  std::unique_ptr<AppState> state_;
  FakeServices fake_;
};

TEST_F(BrowserFileTest, ListReadsTheRosterAndEveryRecord) {
  // Record 2 has level 0 and is skipped. Record 3 keeps its number 3 and shows 他塾, because its
  // code 99999 is not the school's.
  WriteRecords({StoredRun(3, 1, 40), StoredRun(9, 0, 1), StoredRun(4, 2, 35, "99999")});
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
  EXPECT_EQ(list.notice, "");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list.Line(0),
            "   1 2026/12/09　 10:11:12ﾚﾍﾞﾙ1　   40秒 　   3 山田太郎　　 小３ ヌモラ塾");
  EXPECT_EQ(list.Line(1), "   3 2026/12/09　 10:11:12ﾚﾍﾞﾙ2　   35秒 　   4 佐藤花子　　 小５ 他塾");
  // Every pupil of the roster can be chosen, also one no longer listed.
  EXPECT_EQ(list.chooser, (std::vector<PupilChoice>{{3, "3 /  " + RosterText("山田太郎")},
                                                    {4, "4 /  " + RosterText("佐藤花子")},
                                                    {9, "9 /  " + RosterText("卒業生")}}));
}

TEST_F(BrowserFileTest, MissingResultsFileGivesAnEmptyListAndANotice) {
  // No results file was written. The notice names the expected path, and building the list must
  // not create the file.
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
  EXPECT_EQ(list.size(), 0u);
  EXPECT_NE(list.notice.find("成績のファイルがまだありません"), std::string::npos);
  EXPECT_NE(list.notice.find(ResultsPath()), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::u8path(ResultsPath())));
}

TEST_F(BrowserFileTest, LeftOverSafetyCopyIsTold) {
  WriteRecords(FiveRuns());
  // The safety copy is a byte-for-byte copy of the results file, so the listing works as usual,
  // and only the notice tells of the leftover copy.
  ASSERT_TRUE(
      WriteWholeFile(ResultsSafetyCopyPath(state_->installation), FileBytes(ResultsPath())));
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
  EXPECT_EQ(list.size(), 5u);
  EXPECT_NE(list.notice.find("成績累積データtemp.dat"), std::string::npos);
}

// While a deletion's safety copy lies there, the teacher's change and deletion are refused with
// what lies there and what to do, and nothing is written.
TEST_F(BrowserFileTest, LeftOverSafetyCopyRefusesChangeAndDeletion) {
  WriteRecords(FiveRuns());
  ASSERT_TRUE(
      WriteWholeFile(ResultsSafetyCopyPath(state_->installation), FileBytes(ResultsPath())));
  const std::string before = FileBytes(ResultsPath());
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
  const Result<OpenedRecord> opened =
      OpenBrowserRecord(state_->installation, fake_.services, list, 1);
  ASSERT_TRUE(opened) << opened.failure().message;
  const uint32_t n = opened.value().number;
  const ResultRecord buffer = opened.value().record;
  const Result<void> change =
      ChangeBrowserRecord(state_->installation, fake_.services, state_->roster, n, buffer, 4, 46);
  const Result<void> deletion =
      DeleteBrowserRecord(state_->installation, fake_.services, state_->roster, n, buffer);
  for (const Result<void>* r : {&change, &deletion}) {
    ASSERT_FALSE(*r);
    const std::string& message = r->failure().message;
    EXPECT_EQ(r->failure().kind, FailureKind::kFailed);
    // Both refusals begin with the general refusal text, then say what lies there and what to do.
    // Each names the record it left untouched.
    EXPECT_EQ(message.rfind(CorrectionRefusedText(state_->installation), 0), 0u) << message;
    EXPECT_NE(message.find("消去は行われていません"), std::string::npos) << message;
    EXPECT_NE(message.find("削除するか、別の名前に変えて保管してください"), std::string::npos);
  }
  EXPECT_NE(change.failure().message.find("記録 2 は変更していません"), std::string::npos);
  EXPECT_NE(deletion.failure().message.find("記録 2 は消去していません"), std::string::npos);
  EXPECT_EQ(FileBytes(ResultsPath()), before);
  EXPECT_TRUE(LogLines().empty());
}

// A window's attempts decline to wait: leftovers of another copy's deletion first ask for another
// attempt (a conflict), and the few seconds they are given run on across the attempts that share
// one CorrectionAttempts, until the change and the deletion are refused as a waiting caller's are.
TEST_F(BrowserFileTest, LeftoversAreGivenTheirSecondsAcrossTheAttemptsOfAWindow) {
  WriteRecords(FiveRuns());
  ASSERT_TRUE(
      WriteWholeFile(ResultsSafetyCopyPath(state_->installation), FileBytes(ResultsPath())));
  const std::string before = FileBytes(ResultsPath());
  DecliningWait declining;
  // The window's services share the fake clock but use a wait that declines, so the correction
  // returns at once instead of waiting for the leftovers to go away.
  Services window{fake_.clock, fake_.random, fake_.sound, declining};
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, window);
  const Result<OpenedRecord> opened = OpenBrowserRecord(state_->installation, window, list, 1);
  ASSERT_TRUE(opened) << opened.failure().message;
  const uint32_t n = opened.value().number;
  const ResultRecord shown = opened.value().record;
  for (const bool deletion : {false, true}) {
    SCOPED_TRACE(deletion ? "deletion" : "change");
    // The grace time counts from the first attempt recorded in this CorrectionAttempts. The
    // deletion starts a fresh one, so even after the clock has moved on its first attempt is again
    // a conflict.
    CorrectionAttempts earlier;
    auto attempt = [&] {
      return deletion ? DeleteBrowserRecord(state_->installation, window, state_->roster, n, shown,
                                            &earlier)
                      : ChangeBrowserRecord(state_->installation, window, state_->roster, n, shown,
                                            4, 46, &earlier);
    };
    // At 0 and 2 seconds after the first attempt the answer is kConflict. At 3 seconds the grace
    // is spent and the answer is the kFailed refusal.
    EXPECT_TRUE(FailedWith(attempt(), FailureKind::kConflict));
    fake_.clock.Advance(2.0);
    EXPECT_TRUE(FailedWith(attempt(), FailureKind::kConflict));
    fake_.clock.Advance(1.0);
    const Result<void> last = attempt();
    ASSERT_TRUE(FailedWith(last, FailureKind::kFailed));
    EXPECT_EQ(last.failure().message.rfind(CorrectionRefusedText(state_->installation), 0), 0u);
  }
  EXPECT_EQ(FileBytes(ResultsPath()), before);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(BrowserFileTest, ChangeWritesPupilAndRoundedTimeAndKeepsEveryOtherByte) {
  WriteRecords(FiveRuns());
  const std::string before = FileBytes(ResultsPath());
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
  const Result<OpenedRecord> opened =
      OpenBrowserRecord(state_->installation, fake_.services, list, 1);
  ASSERT_TRUE(opened) << opened.failure().message;
  const uint32_t n = opened.value().number;
  const ResultRecord buffer = opened.value().record;
  ASSERT_EQ(n, 2u);
  const Result<int16_t> pupil = PupilOfTypedChooserText("4 /  佐藤花子");
  const Result<int32_t> seconds = SecondsOfTimeText("45.6");
  ASSERT_TRUE(pupil && seconds);
  fake_.clock.Set(2026, 12, 10, 14, 5, 3);
  const Result<void> result =
      ChangeBrowserRecord(state_->installation, fake_.services, state_->roster, n, buffer,
                          pupil.value(), seconds.value());
  ASSERT_TRUE(result) << result.failure().message;

  const std::string after = FileBytes(ResultsPath());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    const size_t inRecord = i % kResultRecordSize;
    // Only record 2 may change, and only in bytes 16 to 17 and 20 to 23 of its slot. Everything
    // else, the spare and reserved bytes included, must come back unchanged.
    const bool changedField = i / kResultRecordSize == 1 && ((inRecord >= 16 && inRecord < 18) ||
                                                             (inRecord >= 20 && inRecord < 24));
    if (!changedField) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  const ResultRecord stored =
      DecodeResultRecord(reinterpret_cast<const unsigned char*>(after.data()) + kResultRecordSize);
  EXPECT_EQ(stored.pupilNumber, 4);
  // 45.6 is stored rounded, as 46 seconds.
  EXPECT_EQ(stored.seconds, 46);
  // The log line holds the clock time of the correction, the record number, the old and new names,
  // and full summaries of the record before and after, with its school code.
  EXPECT_EQ(
      LogLines(),
      (std::vector<std::string>{
          "2026/12/10 14:05:03　変更　記録 2（山田太郎→佐藤花子）　前 2026/12/09 10:11:12 "
          "ﾚﾍﾞﾙ3 番号 3 20秒 学校 12345　後 2026/12/09 10:11:12 ﾚﾍﾞﾙ3 番号 4 46秒 学校 12345"}));
  // The log is CP932 with CR LF.
  const std::string raw = FileBytes(CorrectionLogPath(state_->installation));
  EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
  EXPECT_EQ(Cp932ToUtf8(raw).substr(0, 10), "2026/12/10");
}

TEST_F(BrowserFileTest, TimeOutStoredBackStaysTimeOut) {
  WriteRecords({StoredRun(3, 1, kTimeOutSeconds)});
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
  const Result<OpenedRecord> opened =
      OpenBrowserRecord(state_->installation, fake_.services, list, 0);
  ASSERT_TRUE(opened) << opened.failure().message;
  const uint32_t n = opened.value().number;
  const ResultRecord buffer = opened.value().record;
  // The edit panel's own texts are parsed back unchanged. A time-out shows as "99999", and parsing
  // that gives kTimeOutSeconds again.
  const EditPanelFigures f = DescribeForEdit(state_->roster, n, buffer);
  const Result<int16_t> pupil = PupilOfTypedChooserText(f.chooserText);
  const Result<int32_t> seconds = SecondsOfTimeText(f.timeText);
  ASSERT_TRUE(pupil && seconds);
  ASSERT_TRUE(ChangeBrowserRecord(state_->installation, fake_.services, state_->roster, n, buffer,
                                  pupil.value(), seconds.value()));
  EXPECT_EQ(SecondsOnDisk(), std::vector<int>{kTimeOutSeconds});
}

TEST_F(BrowserFileTest, DeleteRenumbersAndSelectsTheFollowingRecord) {
  struct Case {
    uint32_t deleted;
    std::vector<int> left;
    size_t selected;  // line selected afterwards
    int selectedSeconds;
  };
  for (const Case& c : {Case{3, {10, 20, 40, 50}, 2, 40}, Case{5, {10, 20, 30, 40}, 3, 40},
                        Case{1, {20, 30, 40, 50}, 0, 20}}) {
    WriteRecords(FiveRuns());
    // The log is removed before each round, so exactly one log line belongs to this deletion.
    fs::remove(fs::u8path(CorrectionLogPath(state_->installation)));
    const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
    const Result<OpenedRecord> opened =
        OpenBrowserRecord(state_->installation, fake_.services, list, list.LineOfRecord(c.deleted));
    ASSERT_TRUE(opened) << opened.failure().message;
    const uint32_t n = opened.value().number;
    const ResultRecord buffer = opened.value().record;
    const Result<void> result =
        DeleteBrowserRecord(state_->installation, fake_.services, state_->roster, n, buffer);
    ASSERT_TRUE(result) << result.failure().message;
    EXPECT_EQ(SecondsOnDisk(), c.left);
    const BrowserList rebuilt =
        BuildBrowserList(state_->installation, state_->roster, fake_.services);
    const size_t line = rebuilt.LineAfterDeletion(n);
    EXPECT_EQ(line, c.selected);
    EXPECT_EQ(rebuilt.Record(line).seconds, c.selectedSeconds);
    ASSERT_EQ(rebuilt.size(), 4u);
    EXPECT_EQ(rebuilt.RecordNumber(3), 4u);
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_NE(LogLines()[0].find("　消去　記録 " + std::to_string(c.deleted) +
                                 "（山田太郎）　2026/12/09 10:11:12"),
              std::string::npos)
        << LogLines()[0];
    // The safety copy made for the deletion is removed once the deletion succeeds.
    EXPECT_FALSE(fs::exists(fs::u8path(ResultsSafetyCopyPath(state_->installation))));
  }
}

TEST_F(BrowserFileTest, RecordChangedSinceShownIsRefusedAndNothingWritten) {
  // Another computer's correction after the list was built: record 1 deleted (every later
  // record moves up) or record 3 changed in place.
  enum class Meanwhile { kDeletedBefore, kChangedInPlace, kDeletedItself };
  // Record 3 is opened first, and then the file changes. Deleting record 1 moves the run that was
  // record 4 into number 3. Three deletions at number 3 remove records 3, 4 and 5, which leaves
  // two records. The in-place change rewrites record 3 with 31 seconds.
  for (Meanwhile meanwhile :
       {Meanwhile::kDeletedBefore, Meanwhile::kChangedInPlace, Meanwhile::kDeletedItself}) {
    WriteRecords(FiveRuns());
    fs::remove(fs::u8path(CorrectionLogPath(state_->installation)));
    const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
    const size_t line = list.LineOfRecord(3);
    const Result<OpenedRecord> opened =
        OpenBrowserRecord(state_->installation, fake_.services, list, line);
    ASSERT_TRUE(opened) << opened.failure().message;
    const uint32_t n = opened.value().number;
    const ResultRecord buffer = opened.value().record;
    switch (meanwhile) {
      case Meanwhile::kDeletedBefore:
        ASSERT_TRUE(
            testing::Succeeded(DeleteResultRecord(state_->installation, fake_.services, 1)));
        break;
      case Meanwhile::kChangedInPlace: {
        ResultRecord other = buffer;
        other.seconds = 31;
        ASSERT_TRUE(testing::Succeeded(
            RewriteResultRecord(state_->installation, fake_.services, 3, other)));
        break;
      }
      case Meanwhile::kDeletedItself:
        for (int i = 0; i < 3; ++i) {
          ASSERT_TRUE(
              testing::Succeeded(DeleteResultRecord(state_->installation, fake_.services, 3)));
        }
        break;
    }
    const std::string before = FileBytes(ResultsPath());
    const Result<void> change =
        ChangeBrowserRecord(state_->installation, fake_.services, state_->roster, n, buffer, 4, 46);
    ASSERT_FALSE(change);
    // The change is refused as kStale because the record no longer matches the buffer that was
    // shown. The message names record 3.
    EXPECT_EQ(change.failure().kind, FailureKind::kStale);
    EXPECT_NE(change.failure().message.find("記録 3 は、一覧を作った後で変わりました"),
              std::string::npos)
        << change.failure().message;
    const Result<void> del =
        DeleteBrowserRecord(state_->installation, fake_.services, state_->roster, n, buffer);
    ASSERT_FALSE(del);
    EXPECT_EQ(del.failure().kind, FailureKind::kStale) << del.failure().message;
    // Opening the same line of the old list again depends on what happened in the meantime.
    const Result<OpenedRecord> again =
        OpenBrowserRecord(state_->installation, fake_.services, list, line);
    if (meanwhile == Meanwhile::kChangedInPlace) {
      // The list reads the file it was built from: a change in place shows in the line, and
      // opening the line again gives the record as it now is.
      ASSERT_TRUE(again) << again.failure().message;
      EXPECT_EQ(again.value().record.seconds, 31);
      EXPECT_NE(list.Line(line).find("   31秒 "), std::string::npos) << list.Line(line);
    } else {
      ASSERT_FALSE(again);
      EXPECT_EQ(again.failure().kind, FailureKind::kStale);
    }
    // All refusals leave the results file byte for byte as it was, and write no log line.
    EXPECT_EQ(FileBytes(ResultsPath()), before);
    EXPECT_TRUE(LogLines().empty());
  }
}

// The list and the export remember the pieces that repeat from one record to the next (date,
// school code, pupil); a record made after others reads exactly as one made alone.
TEST_F(BrowserFileTest, LinesAndRowsOfManyRecordsReadAsEachAlone) {
  ResultRecord notADate = StoredRun(3, 2, 40);
  // A date that is NaN sits between two runs that share a date, so a remembered piece must not
  // carry over into the next record's date.
  notADate.runDate = std::numeric_limits<double>::quiet_NaN();
  const std::vector<ResultRecord> runs = {StoredRun(3, 1, 40),
                                          StoredRun(4, 2, kTimeOutSeconds, "54321"),
                                          StoredRun(77, 3, 12),
                                          StoredRun(3, 4, 5, "12345", 10),
                                          notADate,
                                          StoredRun(4, 1, 41, "54321", 10),
                                          StoredRun(-2, 2, 7, "     "),
                                          StoredRun(3, 3, 8, "12345", 10)};
  WriteRecords(runs);
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
  ASSERT_EQ(list.size(), runs.size());
  const std::vector<std::string> lines = list.Lines();
  std::string rows;
  // The writer hands over the text piece by piece. Returning true asks it to go on.
  ASSERT_TRUE(WriteResultsCsvRows(ResultsPath(), &fake_.services, state_->installation,
                                  state_->roster,
                                  [&rows](std::string_view piece) {
                                    rows += piece;
                                    return true;
                                  })
                  .status.ok());
  std::string alone;
  for (size_t i = 0; i < runs.size(); ++i) {
    const auto n = static_cast<uint32_t>(i + 1);
    EXPECT_EQ(lines[i], BrowserLineText(state_->installation, state_->roster, n,
                                        static_cast<uint32_t>(runs.size()), runs[i]));
    EXPECT_EQ(list.Line(i), lines[i]);
    alone += ResultsCsvRow(n, runs[i], state_->installation, state_->roster);
  }
  // The rows written in one pass must equal the rows built one record at a time.
  EXPECT_EQ(rows, alone);
}

// A backup put back in place (the file written over, shorter) while the list is open: the lines
// beyond its end show nothing and opening one tells that the file changed; nothing breaks.
TEST_F(BrowserFileTest, FileShortenedInPlaceWhileListed) {
  WriteRecords(FiveRuns());
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
  ASSERT_EQ(list.size(), 5u);
  const std::string bytes = FileBytes(ResultsPath());
  // The file now holds only records 1 and 2, while the list still has five lines.
  ASSERT_TRUE(WriteWholeFile(ResultsPath(), bytes.substr(0, 2 * kResultRecordSize)));
  // A line past the new end reads as empty text rather than failing, and a line still inside the
  // file is still shown.
  EXPECT_EQ(list.Line(4), "");
  EXPECT_NE(list.Line(1), "");
  const Result<OpenedRecord> opened =
      OpenBrowserRecord(state_->installation, fake_.services, list, 4);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.failure().kind, FailureKind::kStale);
}

// The spreadsheet file: a comma in the school's name quoted, a time-out's seconds left empty and
// marked, a code with a leading zero kept as text, another school's record and an unknown pupil.
TEST_F(BrowserFileTest, CsvOpensInASpreadsheet) {
  // The school code begins with a zero and is set before the records are written, so record 1
  // matches it.
  state_->installation.schoolCode = "01234";
  WriteRecords({StoredRun(3, 1, 40, "01234"), StoredRun(77, 2, kTimeOutSeconds, "     "),
                StoredRun(3, 4, 1234, "54321")});
  state_->installation.schoolName = "ヌモラ塾, 本校";
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
  // The export starts with a UTF-8 BOM and uses CR LF line ends. A school code is written as
  // ="01234", with its quotes doubled inside a quoted field, so the spreadsheet keeps it as text.
  // The name with a comma is quoted. A time-out leaves the seconds empty and puts ○ in the 時間切れ
  // column. A blank code gives an empty code cell and 他塾. An unknown pupil has empty name and
  // grade cells.
  EXPECT_EQ(BrowserCsv(state_->installation, state_->roster, list),
            "\xEF\xBB\xBF記録番号,日付,時刻,番号,名前,学年,レベル,秒,時間切れ,学校コード,学校名\r\n"
            "1,2026-12-09,10:11:12,3,山田太郎,小３,1,40,,\"=\"\"01234\"\"\",\"ヌモラ塾, 本校\"\r\n"
            "2,2026-12-09,10:11:12,77,,,2,,○,,他塾\r\n"
            "3,2026-12-09,10:11:12,3,山田太郎,小３,4,1234,,\"=\"\"54321\"\"\",他塾\r\n");
  // The print text joins the lines with '\n' and adds nothing after the last line.
  EXPECT_EQ(BrowserPrintText(list), list.Line(0) + "\n" + list.Line(1) + "\n" + list.Line(2));
}

TEST_F(BrowserFileTest, TimeOfDayWithAFractionShowsRoundedInLinesCsvAndLog) {
  // An older program copy stored 09:14:59.6 and shows it as 09:15:00.
  ResultRecord old = StoredRun(3, 1, 40);
  // The stored 59.6 seconds are rounded to the nearest second, which carries into the minute:
  // 09:14:59.6 reads 09:15:00 in the line, in the CSV and in the summary.
  old.runTime = MakeDateTime(1899, 12, 30, 9, 14, 59.6);
  WriteRecords({old});
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.Line(0),
            "   1 2026/12/09　 09:15:00ﾚﾍﾞﾙ1　   40秒 　   3 山田太郎　　 小３ ヌモラ塾");
  EXPECT_NE(BrowserCsv(state_->installation, state_->roster, list).find(",09:15:00,"),
            std::string::npos);
  EXPECT_EQ(RecordSummary(old), "2026/12/09 09:15:00 ﾚﾍﾞﾙ1 番号 3 40秒 学校 12345");
}

// Every correction is logged: one whose line cannot be written is not made.
TEST_F(BrowserFileTest, UnwritableLogRefusesTheCorrectionAndChangesNothing) {
  WriteRecords(FiveRuns());
  const std::string before = FileBytes(ResultsPath());
  // A folder at the log's path means that no log line can be written there.
  fs::create_directories(
      fs::u8path(CorrectionLogPath(state_->installation)));  // a folder in its place
  const BrowserList list = BuildBrowserList(state_->installation, state_->roster, fake_.services);
  const Result<OpenedRecord> opened =
      OpenBrowserRecord(state_->installation, fake_.services, list, 0);
  ASSERT_TRUE(opened) << opened.failure().message;
  const uint32_t n = opened.value().number;
  const ResultRecord buffer = opened.value().record;
  // The change runs first and the deletion second, both against the same unchanged file. Each is
  // refused as kFailed, and the message names the log file, its path and record 1.
  const Result<void> results[] = {
      ChangeBrowserRecord(state_->installation, fake_.services, state_->roster, n, buffer, 4, 12),
      DeleteBrowserRecord(state_->installation, fake_.services, state_->roster, n, buffer)};
  for (const Result<void>& result : results) {
    ASSERT_FALSE(result);
    const std::string& message = result.failure().message;
    EXPECT_EQ(result.failure().kind, FailureKind::kFailed);
    EXPECT_NE(message.find("修正記録のファイル"), std::string::npos) << message;
    EXPECT_NE(message.find(CorrectionLogPath(state_->installation)), std::string::npos);
    EXPECT_NE(message.find("記録 1 は"), std::string::npos) << message;
  }
  EXPECT_EQ(FileBytes(ResultsPath()), before);
  // A refused correction leaves no safety copy, no new file and no pending correction behind.
  for (const std::string& left :
       {ResultsSafetyCopyPath(state_->installation), ResultsNewFilePath(state_->installation),
        PendingCorrectionPath(state_->installation)}) {
    EXPECT_FALSE(fs::exists(fs::u8path(left))) << left;
  }
}

}  // namespace
}  // namespace numora
