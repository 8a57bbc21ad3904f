#include "core/platform/value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/app/app_state.h"
#include "core/platform/collation.h"
#include "core/records/sentinels.h"

namespace numora {
namespace {

TEST(Value, EmptyEqualsZeroAndEmptyText) {
  Value empty;
  EXPECT_TRUE(empty == Value(0));
  EXPECT_TRUE(empty == Value(""));
  EXPECT_FALSE(empty == Value(1));
  EXPECT_EQ(empty.Number(), 0);
  EXPECT_EQ(empty.Text(), "");
}

TEST(Value, FieldsBecomeNumbersWhenNumeric) {
  struct Case {
    const char* field;
    Value::Kind kind;
    double number;
    const char* text;
  } cases[] = {
      {"", Value::Kind::Empty, 0, ""},
      {"12", Value::Kind::Number, 12, "12"},
      {"1.5", Value::Kind::Number, 1.5, "1.5"},
      {"-3", Value::Kind::Number, -3, "-3"},
      {"目標Time", Value::Kind::Text, 0, "目標Time"},
      {"12a", Value::Kind::Text, 0, "12a"},
  };
  for (const auto& c : cases) {
    Value v = Value::FromField(c.field);
    EXPECT_EQ(v.kind(), c.kind) << c.field;
    EXPECT_EQ(v.Number(), c.number) << c.field;
    EXPECT_EQ(v.Text(), c.text) << c.field;
  }
}

TEST(Value, SingleFormatsShortest) {
  EXPECT_EQ(FormatSingle(1.5f), "1.5");
  EXPECT_EQ(FormatSingle(1.1f), "1.1");
  EXPECT_EQ(FormatNumber(16), "16");
}

TEST(AppState, FlatIndexOfLevelAndPupil) {
  EXPECT_EQ(LevelPupilIndex(3, 12), 15015u);
  AppState s;
  EXPECT_EQ(s.stats.Cell(4, 5000).totalRuns, 0);
  s.stats.Cell(3, 12).totalRuns = 7;
  EXPECT_EQ(s.stats.figures.data()[15015].totalRuns, 7);
}

TEST(AppState, LevelPupilTablesCheckEveryLevelAndPupil) {
  LevelPupilTable<int32_t> best(kNoBestTime);
  best(0, 0) = 10;
  best(35, 5000) = 20;
  EXPECT_EQ(best.data()[0], 10);
  EXPECT_EQ(best.data()[LevelPupilTable<int32_t>::size() - 1], 20);
  // Outside the table a read gives the fill value and a write goes nowhere, whatever was written.
  const std::pair<int, int> outside[] = {{-1, 1}, {36, 1}, {1, -1}, {1, 5001}, {40000, 40000}};
  for (const auto& [level, pupil] : outside) {
    EXPECT_FALSE(IsLevelPupilSlot(level, pupil)) << level << ", " << pupil;
    best(level, pupil) = 5;
    EXPECT_EQ(std::as_const(best)(level, pupil), kNoBestTime) << level << ", " << pupil;
  }
  EXPECT_EQ(std::count(best.begin(), best.end(), 5), 0);
  EXPECT_EQ(std::count(best.begin(), best.end(), kNoBestTime),
            static_cast<std::ptrdiff_t>(LevelPupilTable<int32_t>::size()) - 2);
  // A cell of the statistics outside the tables reads as a pupil without runs.
  AppState s;
  s.stats.Cell(36, 7).todayRuns = 3;
  EXPECT_EQ(std::as_const(s.stats).Cell(36, 7).todayRuns, 0);
  EXPECT_EQ(std::as_const(s.stats).Cell(-1, 7).totalPoints, 0);
}

TEST(Collation, BlanksDigitsFullWidthAndDashLast) {
  EXPECT_TRUE(ListLineLess(" 9", "10"));
  EXPECT_TRUE(ListLineLess("10", "９"));
  EXPECT_TRUE(ListLineLess("99", "--"));
  EXPECT_TRUE(ListLineLess("9", "-"));
  EXPECT_FALSE(ListLineLess("-", "9"));
  EXPECT_TRUE(ListLineLess("-", "A"));
  EXPECT_TRUE(ListLineLess("ab", "abc"));
  EXPECT_FALSE(ListLineLess("abc", "abc"));
}

// Lines that share a beginning and part in the middle of a character: the shared bytes must be
// read as the characters they begin, not as whatever the bytes after them would make of them.
TEST(Collation, LinesPartingInsideACharacter) {
  struct Case {
    std::string less;
    std::string more;
  } cases[] = {
      {" 1位あ", " 1位い"},                    // E3 81 82 < E3 81 84: parting at the last byte
      {"x\xE3\x81\x82", "x\xE3\x81"},          // a cut sequence is two "\uFFFD", after "あ"
      {"x\xE3\x81", "x\xE3\x81\xEF\xBD\x81"},  // the same cut line ends before a longer one
      {"ab\U0001F600", "ab\uFF01"},            // UTF-16 order: a surrogate before U+FF01
      {" 9-", " 9:"},                          // "-" just after "9", before ":"
      {"\xE3\x81\x82\x80",
       "\xE3\x81\x82\x81"
       "a"},  // stray bytes are equal marks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.less + " / " + c.more);
    EXPECT_TRUE(ListLineLess(c.less, c.more));
    EXPECT_FALSE(ListLineLess(c.more, c.less));
  }
  EXPECT_FALSE(ListLineLess("\xE3\x81\x82\x80", "\xE3\x81\x82\x81"));
  EXPECT_FALSE(ListLineLess("\xE3\x81\x82\x81", "\xE3\x81\x82\x80"));
}

}  // namespace
}  // namespace numora
