// The file names the save dialogs offer: what, for whom, and the day from the clock.

#include "core/admin/output_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/roster/roster.h"

namespace numora {
namespace {

// Each case pairs a produced name with its expected text. A single pupil gives the grade, then the
// name with its half-width and full-width blanks and the characters '/' and '?' dropped ("佐藤/次郎?"
// becomes 佐藤次郎). Pupil 9 has no grade, so that piece and its underscore are left out. Several
// pupils of one grade give the grade and a count ("小４_2人"). Mixed grades, or a pupil without a
// grade among them, give only the count.
TEST(OutputNames, SayWhatWhomAndTheDay) {
  RosterTables roster;
  roster.names[3] = RosterText("吉田　太郎");
  roster.grades[3] = "小４";
  roster.names[4] = RosterText("山田 花子");
  roster.grades[4] = "小４";
  roster.names[5] = RosterText("佐藤/次郎?");
  roster.grades[5] = "中１";
  roster.names[9] = RosterText("山田 花子先生");
  // One day is used for all chart names; the expected texts show it as 2026-12-13, with a
  // zero-padded month and day.
  const double day = MakeDate(2026, 12, 13);
  struct Case {
    std::string got;
    const char* expected;
  } cases[] = {
      {ChartPdfName(roster, {3}, day), "個人タイム_小４_吉田太郎_2026-12-13.pdf"},
      {ChartPdfName(roster, {9}, day), "個人タイム_山田花子先生_2026-12-13.pdf"},
      {ChartPdfName(roster, {5}, day), "個人タイム_中１_佐藤次郎_2026-12-13.pdf"},
      {ChartPdfName(roster, {3, 4}, day), "個人タイム_小４_2人_2026-12-13.pdf"},
      {ChartPdfName(roster, {3, 4, 5}, day), "個人タイム_3人_2026-12-13.pdf"},
      {ChartPdfName(roster, {3, 9}, day), "個人タイム_2人_2026-12-13.pdf"},
      {BrowserPdfName("", day), "成績一覧_2026-12-13.pdf"},
      {BrowserPdfName(" 吉田　", day), "成績一覧_吉田_2026-12-13.pdf"},
      {BrowserPdfName("12", MakeDate(2027, 1, 5)), "成績一覧_12_2027-01-05.pdf"},
      {BrowserCsvName(day), "成績一覧_2026-12-13.csv"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.expected);
  }
}

}  // namespace
}  // namespace numora
