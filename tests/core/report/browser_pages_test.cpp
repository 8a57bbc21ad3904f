// The results browser's list on paper: the runs the find text matches, a table with its heads on
// every page, the title with what was printed, and the page numbers.

#include "core/report/browser_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/dates.h"
#include "core/records/sentinels.h"
#include "core/report/pdf_writer.h"
#include "core/roster/roster.h"

namespace numora {
namespace {

struct Printed {
  InstallationSettings installation;
  RosterTables roster;
  BrowserList list;

  // Runs 1 to count: pupil 3 (吉田) on odd records, 4 (山田) on even ones; every fifth a time-out.
  explicit Printed(int count) {
    installation.schoolName = "ヌモラ塾";
    installation.schoolCode = "12345";
    roster.names[3] = RosterText("吉田　太郎");
    roster.grades[3] = "小４";
    roster.names[4] = RosterText("山田　花子");
    roster.grades[4] = "小５";
    // Room for count records of kResultRecordSize bytes each; run n is encoded at
    // ResultRecordOffset(n), so run numbers start at 1.
    std::vector<unsigned char> bytes(static_cast<size_t>(count) * kResultRecordSize);
    for (int n = 1; n <= count; ++n) {
      ResultRecord r;
      r.runDate = MakeDate(2026, 12, 9);
      // Only the clock part shows in a row: 10:11:12, checked on the first page below.
      r.runTime = MakeDateTime(1899, 12, 30, 10, 11, 12);
      // Odd runs are 吉田's and even runs 山田's, so 100 runs give the 50 that the "吉田" case expects.
      r.pupilNumber = static_cast<int16_t>(n % 2 == 1 ? 3 : 4);
      r.level = 2;
      // Runs 5, 10, 15 and so on are time-outs; the others take 40 + n seconds, so run 1 takes 41
      // s and shows as "41秒".
      r.seconds = n % 5 == 0 ? kTimeOutSeconds : 40 + n;
      std::copy_n("12345", 5, r.schoolCode.begin());
      EncodeResultRecord(r, bytes.data() + ResultRecordOffset(static_cast<uint32_t>(n)));
    }
    list = BrowserList(installation, roster, std::move(bytes));
  }
};

// Keeps the page's text items in order, so front() is the title and back() the page number.
std::vector<std::string> Texts(const Page& page) {
  std::vector<std::string> texts;
  for (const PageText& t : page.texts) {
    texts.push_back(t.text);
  }
  return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(BrowserPrintTest, ATableWithHeadsTitleAndPageNumbers) {
  struct Case {
    int runs;
    const char* find;
    size_t lines;
    int pages;
    const char* title;
  };
  // A page holds 48 rows, so 49 runs need two pages and 100 runs need three. A find of only half-
  // and full-width spaces counts as no find, and a find that matches nobody still gives one page.
  const Case cases[] = {
      {100, "", 100, 3, "成績一覧　すべての記録　100件"},
      {100, "吉田", 50, 2, "成績一覧　「吉田」の記録　50件"},
      {48, "", 48, 1, "成績一覧　すべての記録　48件"},
      {49, " 　", 49, 2, "成績一覧　すべての記録　49件"},
      {10, "佐藤", 0, 1, "成績一覧　「佐藤」の記録　0件"},
  };
  const double printedOn = MakeDateTime(2026, 12, 13, 15, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.find) + " " + std::to_string(c.runs));
    const Printed p(c.runs);
    const BrowserPrint print(p.installation, p.roster, p.list, c.find, printedOn);
    EXPECT_EQ(print.lineCount(), c.lines);
    ASSERT_EQ(print.pageCount(), c.pages);
    EXPECT_EQ(print.title(), c.title);
    size_t rows = 0;
    for (int i = 0; i < print.pageCount(); ++i) {
      const std::vector<std::string> texts = Texts(print.PageAt(i));
      EXPECT_EQ(texts.front(), c.title);
      EXPECT_TRUE(Has(texts, "ヌモラ塾"));
      EXPECT_TRUE(Has(texts, "印刷 2026/12/13 15:00"));
      for (const char* head :
           {"記録番号", "日付", "時刻", "レベル", "時間", "番号", "名前", "学年", "学校"}) {
        EXPECT_TRUE(Has(texts, head)) << head << " on page " << i + 1;
      }
      EXPECT_EQ(texts.back(), std::to_string(i + 1) + " / " + std::to_string(c.pages) + " ページ");
      // Each row shows the run date once, so counting it counts the rows; across all pages the sum
      // must equal the matched runs.
      rows += static_cast<size_t>(std::count(texts.begin(), texts.end(), "2026/12/09"));
    }
    EXPECT_EQ(rows, c.lines);
    if (c.lines == 0) {
      // With no matching runs, the single page carries this sentence instead of rows.
      EXPECT_TRUE(Has(Texts(print.PageAt(0)), "印刷する記録はありません。"));
    }
  }
  // A row holds the run's columns, a time-out in words; the find's runs only.
  const Printed p(100);
  const std::vector<std::string> first =
      Texts(BrowserPrint(p.installation, p.roster, p.list, "", printedOn).PageAt(0));
  // Run 1 is 吉田's, pupil 3, in grade 小４, and takes 41 s; run 5 on the same page is a time-out.
  for (const char* cell :
       {"1", "10:11:12", "ﾚﾍﾞﾙ2", "41秒", "3", "吉田　太郎", "小４", "時間切れ"}) {
    EXPECT_TRUE(Has(first, cell)) << cell;
  }
  const std::vector<std::string> yoshida =
      Texts(BrowserPrint(p.installation, p.roster, p.list, "吉田", printedOn).PageAt(0));
  // With the "吉田" find, 山田's even runs leave the table.
  EXPECT_FALSE(Has(yoshida, "山田　花子"));
  EXPECT_TRUE(Has(yoshida, "検索「吉田」（記録番号・生徒番号・名前）に当たる記録"));
  // The pages make a PDF like the report's.
  PageDocument document{"成績一覧",
                        {BrowserPrint(p.installation, p.roster, p.list, "", printedOn).PageAt(0)}};
  // rfind from position 0 only tests whether the output starts with the PDF header.
  EXPECT_EQ(PdfDocument(document).rfind("%PDF-", 0), 0u);
}

}  // namespace
}  // namespace numora
