// CSV fields: quoted only when they must be, inner quotes doubled, so that a name with a comma
// or a quote stays one field; a text a spreadsheet would run as a formula is kept as text.

#include "core/platform/csv.h"

#include <gtest/gtest.h>

namespace numora {
namespace {

TEST(CsvField, QuotesOnlyFieldsThatWouldBreakTheLine) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"山田太郎", "山田太郎"},
      {"", ""},
      {"山田,太郎", "\"山田,太郎\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"one\nline", "\"one\nline\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CsvField(c.text), c.field) << c.text;
  }
}

TEST(CsvField, ATextThatWouldStartAFormulaGetsAnApostrophe) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"=1+1", "'=1+1"},
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"=WEBSERVICE(A1)", "'=WEBSERVICE(A1)"},
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"+81", "'+81"},
      {"-3", "'-3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\t=1+1", "'\t=1+1"},
      {"\r=1+1", "\"'\r=1+1\""},
      {"=1,2", "\"'=1,2\""},
      // Only the first character counts.
      {"山田=1+1", "山田=1+1"},
      {" =1+1", "' =1+1"},
      {"  -3", "'  -3"},
      {"'quoted", "'quoted"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CsvField(c.text), c.field) << c.text;
  }
}

}  // namespace
}  // namespace numora
