// The results browser's find: record numbers, pupil numbers and names, typed as ASCII or through
// an input method, going on from the current line and round from the top.

#include "core/admin/browser_find.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace numora {
namespace {

struct Fixture {
  RosterTables roster;
  BrowserList list;

  Fixture() {
    roster.names[3] = "佐藤　花子";
    roster.names[12] = "西村 一郎";
    roster.names[30] = "佐藤 次郎";
    // Records 1 to 12; records 4 and 7 to 11 are level-0 records, so the list skips them.
    const std::vector<std::pair<uint32_t, int16_t>> lines = {{1, 12}, {2, 3}, {3, 30},
                                                             {5, 12}, {6, 2}, {12, 7}};
    std::vector<unsigned char> bytes(12 * kResultRecordSize);
    for (uint32_t n = 1; n <= 12; ++n) {
      EncodeResultRecord(ResultRecord{}, bytes.data() + ResultRecordOffset(n));
    }
    for (const auto& [n, pupil] : lines) {
      ResultRecord r;
      r.pupilNumber = pupil;
      r.level = 1;
      EncodeResultRecord(r, bytes.data() + ResultRecordOffset(n));
    }
    list = BrowserList(InstallationSettings{}, roster, std::move(bytes));
  }
};

TEST(BrowserFindTest, FindsTheNextMatchingLineAndGoesRound) {
  const Fixture f;
  struct Case {
    const char* query;
    size_t after;
    size_t line;
  };
  const size_t none = std::string::npos;
  const Case cases[] = {
      {"3", none, 1},     // pupil 3 on line 1 comes before record 3 on line 2
      {"3", 1, 2},        // record 3
      {"3", 2, 1},        // round from the top
      {"12", none, 0},    // pupil 12
      {"12", 0, 3},       // the next run of pupil 12
      {"12", 3, 5},       // record 12
      {"１２", 3, 5},     // full-width digits from an input method
      {" 5 ", none, 3},   // blanks around the number
      {"4", none, none},  // record 4 is not listed and no pupil 4 ran
      {"佐藤", none, 1},  // names: 佐藤 花子, then 佐藤 次郎
      {"佐藤", 1, 2},        {"佐藤花子", none, 1},  // blanks in the roster name do not matter
      {"佐藤　花", none, 1},                         // nor in the query
      {"西村", 3, 0},        {"山田", none, none},  {"", none, none}, {"　", none, none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindBrowserLine(f.list, f.roster, c.query, c.after), c.line)
        << "「" << c.query << "」 after " << c.after;
  }
}

// The find box and "次を検索": a query looked for the first time starts at the current line itself
// (the list's current line may be the first match: it is never passed over); the same query again
// goes on after it.
TEST(BrowserFindTest, ANewQueryStartsAtTheCurrentLine) {
  const Fixture f;
  const size_t none = std::string::npos;
  struct Step {
    const char* query;
    size_t current;  // the list's current line when the find runs
    size_t line;     // the line selected
  };
  const std::vector<std::vector<Step>> sessions = {
      // The list's first line is current (a list view makes it so when it takes the focus) and
      // is a match: "次を検索" after the name was set selects it, then the next one.
      {{"西村", 0, 0}, {"西村", 0, 3}, {"西村", 3, 0}},
      // Typed key by key: each longer text starts at the line the shorter one found.
      {{"佐", none, 1}, {"佐藤", 1, 1}, {"佐藤次", 1, 2}, {"佐藤次", 2, 2}},
      // Another query after a find starts afresh at the current line; blanks and full-width
      // digits do not make a query new.
      {{"12", 0, 0}, {"3", 0, 1}, {" 3", 1, 2}, {"３", 2, 1}},
      // A miss, then the same text again finds nothing either.
      {{"山田", 2, none}, {"山田", 2, none}},
  };
  for (const std::vector<Step>& steps : sessions) {
    BrowserFinder finder;
    for (const Step& s : steps) {
      EXPECT_EQ(finder.Find(f.list, f.roster, s.query, s.current), s.line)
          << "「" << s.query << "」 at " << s.current;
    }
  }
}

TEST(BrowserFindTest, MatchingLinesForPrinting) {
  const Fixture f;
  EXPECT_EQ(MatchingBrowserLines(f.list, f.roster, "佐藤"), (std::vector<size_t>{1, 2}));
  EXPECT_EQ(MatchingBrowserLines(f.list, f.roster, "12"), (std::vector<size_t>{0, 3, 5}));
  EXPECT_EQ(MatchingBrowserLines(f.list, f.roster, "山田"), std::vector<size_t>{});
  EXPECT_EQ(MatchingBrowserLines(f.list, f.roster, "　"), (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
}

TEST(BrowserFindTest, StatusLines) {
  EXPECT_EQ(BrowserFindMissLine(" 山田 "), "「山田」に当たる行はありません。");
  EXPECT_EQ(BrowserChangedLine(57), "記録番号 57 を変更して記録しました。");
  const BrowserList empty;
  EXPECT_EQ(FindBrowserLine(empty, RosterTables{}, "1", std::string::npos), std::string::npos);
}

}  // namespace
}  // namespace numora
