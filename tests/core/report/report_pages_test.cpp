// The report's pages and their PDF: a sheet per pupil with the comment box, the chart of every
// level played with its time-outs, no rank unless asked for; the overview's table; a PDF whose
// cross-reference points at its objects and whose text is the pages' text.

#include "core/report/report_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/hub/hub_test_support.h"
#include "core/platform/dates.h"
#include "core/records/sentinels.h"
#include "core/report/class_report.h"
#include "core/report/page_model.h"
#include "core/report/pdf_writer.h"
#include "core/roster/roster.h"

namespace numora {
namespace {

using testing::AddPupil;

bool HasText(const Page& page, const std::string& part) {
  return std::any_of(page.texts.begin(), page.texts.end(),
                     [&](const PageText& t) { return t.text.find(part) != std::string::npos; });
}

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddPupil(s, 1, "青木", 3);  // level 1 and level 4 with a time-out
    AddPupil(s, 2, "伊藤", 3);  // never played
    AddPupil(s, 3, "田中先生", 0);
    s.roster.grades[1] = s.roster.grades[2] = "小３";
    for (int i = 0; i < 4; ++i) {
      entries.push_back(testing::Record(MakeDate(2026, 12, 8) + i, 10, 0, 1, 1, 40 - i));
    }
    entries.push_back(testing::Record(MakeDate(2026, 12, 12), 10, 0, 1, 4, kTimeOutSeconds));
    entries.push_back(testing::Record(MakeDate(2026, 12, 12), 11, 0, 1, 4, 90));
    entries.push_back(testing::Record(MakeDate(2026, 12, 12), 11, 0, 3, 1, 20));
    options.schoolName = "みどりが丘小学校";
    options.printedOn = MakeDate(2026, 12, 13);
  }
  ClassReport Report() const {
    ReportGatherer gatherer(
        s.catalogue, s.roster,
        {"小３", DefaultReportPeriod(MakeDate(2026, 12, 13)), true, {}, "", PupilOrder::kRoster});
    for (const ResultEntry& e : entries) {
      gatherer.Add(e);
    }
    return gatherer.Finish();
  }
  std::unique_ptr<AppState> state = testing::MakeHubState();
  AppState& s = *state;
  std::vector<ResultEntry> entries;
  ReportPageOptions options;
  ChartRankings rankings;
};

TEST_F(SheetTest, APageForEachPupilWithTheChartsOfEveryLevelPlayed) {
  const ClassReport report = Report();
  const PageDocument sheets = PupilSheets(report, s.catalogue, s.roster, rankings, options);
  ASSERT_EQ(sheets.pages.size(), 2U);  // the teacher has none
  const Page& aoki = sheets.pages[0];
  EXPECT_LT(aoki.width, aoki.height);  // portrait
  for (const char* part :
       {"個人票", "みどりが丘小学校", "青木　さん（小３）", "学年・学級　小３",
        "2026-12-07〜2026-12-13", "到達レベル", "合格したレベル", "練習日数　5日",
        "期間の回数　6回（うち時間切れ 1回）", "最後の練習日　2026-12-12", "ﾚﾍﾞﾙ1 37秒",
        "ﾚﾍﾞﾙ4 90秒", "先生から", "時間切れ（グラフの上の端）"}) {
    EXPECT_TRUE(HasText(aoki, part)) << part;
  }
  // Levels 1 and 4 are charted (the goal level too); 2 and 3 were never played.
  EXPECT_TRUE(HasText(aoki, "ﾚﾍﾞﾙ1　これまでの記録 4回"));
  EXPECT_TRUE(HasText(aoki, "ﾚﾍﾞﾙ4　これまでの記録 2回（時間切れ 1回）"));
  EXPECT_FALSE(HasText(aoki, "ﾚﾍﾞﾙ2　これまでの記録"));
  EXPECT_EQ(aoki.dots.size(), 4U + 1U + 2U);  // the runs and the legend's two
  EXPECT_EQ(aoki.crosses.size(), 1U + 1U);    // the time-out and the legend's
  EXPECT_FALSE(HasText(aoki, "位"));          // no rank unless asked for
  // The comment box: the last frame, empty but for its caption, at the foot of the page.
  const PageRect& box = aoki.rects.back();
  EXPECT_GE(box.height, 100);
  EXPECT_NEAR(box.y + box.height, aoki.height - 40, 0.01);
  for (const PageText& t : aoki.texts) {
    if (t.y > box.y && t.text != kTeacherBoxCaption) {
      ADD_FAILURE() << "inside the comment box: " << t.text;
    }
  }
}

TEST_F(SheetTest, APupilWithoutRunsIsToldSoInWords) {
  const ClassReport report = Report();
  const Page ito = PupilSheet(report, report.lines[1], s.catalogue, s.roster, rankings, options);
  EXPECT_TRUE(HasText(ito, kNoRunsSentence));
  EXPECT_TRUE(HasText(ito, "先生から"));
  EXPECT_TRUE(ito.dots.empty());
  EXPECT_TRUE(ito.crosses.empty());
  EXPECT_FALSE(HasText(ito, "位"));
  EXPECT_FALSE(HasText(ito, "これまでの記録"));
}

TEST_F(SheetTest, RanksAppearOnlyWhenTheTeacherAsks) {
  s.stats.bestTime(1, 1) = 37;
  s.stats.bestTime(1, 3) = 20;
  ChartRequest request;
  request.filterText = kAllGrades;
  rankings = BuildChartRankings(s.roster, s.stats, {1, 2, 3, 4}, request);
  options.includeRanks = true;
  const ClassReport report = Report();
  const Page aoki = PupilSheet(report, report.lines[0], s.catalogue, s.roster, rankings, options);
  EXPECT_TRUE(HasText(aoki, "タイムの順位（全員の中で）　ﾚﾍﾞﾙ1 2位"));
  const Page ito = PupilSheet(report, report.lines[1], s.catalogue, s.roster, rankings, options);
  EXPECT_FALSE(HasText(ito, "位"));
}

TEST_F(SheetTest, OverviewPagesHoldEveryLineAndTheKeyOfTheMarks) {
  const ClassReport report = Report();
  const PageDocument overview = OverviewPages(report, options);
  ASSERT_EQ(overview.pages.size(), 1U);
  const Page& page = overview.pages[0];
  EXPECT_GT(page.width, page.height);  // landscape
  for (const char* heading : kOverviewHeadings) {
    EXPECT_TRUE(HasText(page, heading)) << heading;
  }
  for (const auto& [mark, meaning] : kMarkExplanations) {
    EXPECT_TRUE(HasText(page, meaning)) << mark;
  }
  // The page shows the report's lines: every cell of every line stands as a text of its own.
  for (const OverviewLine& line : report.lines) {
    for (const std::string& cell : line.Cells()) {
      if (cell.empty()) {
        continue;
      }
      const bool found = std::any_of(page.texts.begin(), page.texts.end(),
                                     [&](const PageText& t) { return t.text == cell; });
      EXPECT_TRUE(found) << line.pupil << " " << cell;
    }
  }
  // 伊藤 never played: the mark in its colour.
  const auto it = std::find_if(page.texts.begin(), page.texts.end(),
                               [](const PageText& t) { return t.text == kMarkNoPractice; });
  ASSERT_NE(it, page.texts.end());
  EXPECT_EQ(it->colour, MarkColour(kMarkNoPractice));
  EXPECT_NE(MarkColour(kMarkNoPractice), MarkColour(kMarkImproved));
}

TEST(PageModel, WidthsCountHalfWidthCharactersAsHalfAnEm) {
  EXPECT_DOUBLE_EQ(TextWidth("ﾚﾍﾞﾙ1 あ", 10), 6 * 5 + 10);
  EXPECT_EQ(FitText("あいうえお", 10, 35), "あい…");
  EXPECT_EQ(FitText("あい", 10, 35), "あい");
  EXPECT_EQ(CodePoints("a\xE3\x81\x82\xF0\x9F\x98\x80\xFF"), U"aあ😀\uFFFD");
  // Cut short: a mark for each byte, as wherever the program reads text.
  EXPECT_EQ(CodePoints("\xE3\x81"), U"\uFFFD\uFFFD");
  EXPECT_EQ(FitText("\xE3\x81"
                    "abcdef",
                    10, 30),
            "\uFFFD\uFFFD…");
}

TEST(PdfWriter, CrossReferencePointsAtEveryObjectAndTheTextIsUtf16) {
  PageDocument document;
  document.title = "個人票";
  for (int i = 0; i < 2; ++i) {
    Page page;
    PageText t;
    t.text = "先生から 1";
    t.x = 40;
    t.y = 40;
    page.texts.push_back(t);
    page.dots.push_back({100, 100, 3, 0x0000FF});
    page.crosses.push_back({120, 100, 5, 1, 0x0080C0});
    page.rects.push_back({40, 700, 500, 100, 1, 0, std::nullopt});
    document.pages.push_back(page);
  }
  const std::string pdf = PdfDocument(document);
  EXPECT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0U);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("/Encoding /UniJIS-UCS2-HW-H"), std::string::npos);
  EXPECT_NE(pdf.find("/ToUnicode"), std::string::npos);
  // "先生から", a blank as a move of half an em, "1".
  EXPECT_NE(pdf.find("[<5148751F304B3089> -500 <0031>] TJ"), std::string::npos);
  // The red dot: &H00BBGGRR 0000FF is red.
  EXPECT_NE(pdf.find("1 0 0 rg"), std::string::npos);

  // Every entry of the cross-reference table points at its object.
  const size_t xref = static_cast<size_t>(std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10)));
  ASSERT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
  const std::regex entry("([0-9]{10}) 00000 n ");
  int number = 0;
  const std::string table = pdf.substr(xref, pdf.find("trailer") - xref);
  for (std::sregex_iterator it(table.begin(), table.end(), entry), end; it != end; ++it) {
    ++number;
    const size_t offset = std::stoul((*it)[1]);
    EXPECT_EQ(
        pdf.compare(offset, std::to_string(number).size() + 6, std::to_string(number) + " 0 obj"),
        0)
        << number;
  }
  EXPECT_GE(number, 7 + 2 * 2);
}

}  // namespace
}  // namespace numora
