/*
 * Lays out the printed reports as Page display lists. OverviewPages splits the report's lines into
 * landscape pages, each with a heading, a striped table with coloured marks, and a key to the
 * marks. PupilSheet makes one portrait page per pupil: a framed summary in sentences, then chart
 * bands from BuildChart scaled to share the free height, a legend, and a box for the teacher's
 * comment. The text measures used here and by the PDF writer (CodePoints, TextWidth, FitText) live
 * here too, so layout and output agree on widths.
 */
#include "core/report/report_pages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/hub/chart_model.h"
#include "core/hub/score_lists.h"
#include "core/installation/table_sizes.h"
#include "core/platform/dates.h"
#include "core/platform/utf8_text.h"
#include "core/report/class_report.h"
#include "core/report/page_model.h"

namespace numora {

namespace {

// This margin applies on every side of both page kinds. The headers, tables and boxes are placed
// relative to it.
constexpr double kMargin = 40;

// Marks on the screen and on paper (&H00BBGGRR).
constexpr uint32_t kNoPracticeColour = 0x0000C0;  // dark red
constexpr uint32_t kStuckColour = 0x0060D0;       // orange
constexpr uint32_t kImprovedColour = 0x008000;    // green

// The box is unfilled. Most frames use 0.8 points, and the comment box uses 1.0.
PageRect Frame(double x, double y, double w, double h, double lineWidth = 0.8) {
  PageRect r;
  r.x = x;
  r.y = y;
  r.width = w;
  r.height = h;
  r.lineWidth = lineWidth;
  return r;
}

std::string LevelName(const LevelCatalogue& catalogue, int level) {
  // The level indexes levelNames directly, so it must be below that list's size. An empty name
  // falls back to a number, for example "レベル4".
  const std::string& name = catalogue.levelNames[static_cast<size_t>(level)];
  return name.empty() ? "レベル" + std::to_string(level) : name;
}

// The marks of a line, each once, in their order.
std::vector<const char*> MarksOf(const OverviewLine& line) {
  std::vector<const char*> marks;
  if (line.noPractice) {
    marks.push_back(kMarkNoPractice);
  }
  if (line.stuck) {
    marks.push_back(kMarkStuck);
  }
  if (line.improved) {
    marks.push_back(kMarkImproved);
  }
  return marks;
}

// --- The class overview ------------------------------------------------------------------------

constexpr double kRowHeight = 15;
// A 15-point row with 9-point text leaves 3 points above and below, which TableRow uses to centre
// the text.
constexpr double kTableFont = 9;
// Column widths (points) of the eleven columns, in heading order; a landscape page is 762 points
// wide inside its margins.
constexpr std::array<double, 11> kColumnWidths = {36, 110, 36, 60, 54, 54, 76, 76, 62, 88, 110};
// Columns whose figures stand right-aligned.
constexpr std::array<bool, 11> kRightAligned = {true,  false, false, true, true, true,
                                                false, true,  true,  true, false};

// The title and scope line sit on the left, and the school name and print date are right-aligned.
// The page number is shown as number／count.
void OverviewHeader(Page& page, const ClassReport& report, const ReportPageOptions& options,
                    int number, int count) {
  page.texts.push_back(PlacedText(kMargin, kMargin, "学級の様子", 16));
  page.texts.push_back(
      PlacedText(page.width - kMargin, kMargin, options.schoolName, 10, TextAlign::kRight));
  page.texts.push_back(PlacedText(
      kMargin, kMargin + 24,
      "学年・学級　" + ReportScopeText(report) + "　　期間　" + PeriodText(report.period), 10));
  page.texts.push_back(PlacedText(page.width - kMargin, kMargin + 24,
                                  "印刷日 " + ReportDate(static_cast<int32_t>(options.printedOn)) +
                                      "　" + std::to_string(number) + "／" + std::to_string(count) +
                                      "ページ",
                                  9, TextAlign::kRight));
}

double TableRow(Page& page, double y, const std::array<std::string, 11>& cells, bool heading,
                bool stripe, const std::vector<const char*>& marks) {
  double x = kMargin;
  double width = 0;
  // The widths are summed on every call; they total 762 points, the landscape width inside the
  // margins.
  for (double w : kColumnWidths) {
    width += w;
  }
  TableRowGround(page, kMargin, y, width, kRowHeight, heading, stripe);
  for (size_t c = 0; c < cells.size(); ++c) {
    const double w = kColumnWidths[c];
    const double top = y + (kRowHeight - kTableFont) / 2;
    // Only data rows draw marks in the last column; the heading row writes its title there like
    // any other cell.
    if (c == cells.size() - 1 && !heading) {
      // The marks, each in its colour.
      double mx = x + 3;
      for (size_t m = 0; m < marks.size(); ++m) {
        // Every mark after the first carries kMarkJoin in front, so the joiner takes the colour of
        // the mark that follows it.
        const std::string text = (m == 0 ? "" : std::string(kMarkJoin)) + marks[m];
        page.texts.push_back(
            PlacedText(mx, top, text, kTableFont, TextAlign::kLeft, MarkColour(marks[m])));
        // x moves by the measured width of the text just placed, so the next mark starts where
        // this one ends.
        mx += TextWidth(text, kTableFont);
      }
    } else if (kRightAligned[c] && !heading) {
      // Right-aligned figures are not cut; they stand 3 points in from the cell's right edge.
      page.texts.push_back(PlacedText(x + w - 3, top, cells[c], kTableFont, TextAlign::kRight));
    } else {
      // Left-aligned cells and all headings are cut with "…" to the cell width less 3 points on
      // each side.
      page.texts.push_back(
          PlacedText(x + 3, top, FitText(cells[c], kTableFont, w - 6), kTableFont));
    }
    x += w;
  }
  // The result is the top of the next row, which callers pass back in as y.
  return y + kRowHeight;
}

void MarkKey(Page& page) {
  // The key starts 39 points above the bottom margin, room for three 13-point lines. OverviewPages
  // keeps the table above that room.
  double y = page.height - kMargin - 3 * 13;
  for (const auto& [mark, meaning] : kMarkExplanations) {
    page.texts.push_back(PlacedText(kMargin, y, mark, 9, TextAlign::kLeft, MarkColour(mark)));
    page.texts.push_back(PlacedText(kMargin + 48, y, meaning, 9));
    y += 13;
  }
}

// --- The pupil's sheet ---------------------------------------------------------------------------

constexpr double kCommentBoxHeight = 110;
constexpr double kLegendHeight = 18;
constexpr double kSummaryFont = 11;
constexpr double kSummaryStep = 18;
constexpr double kChartTextScale = 1.25;  // the chart's 6-point texts are printed at 7.5 points
constexpr double kMaxBandHeight = 150;
constexpr double kBandGap = 10;
constexpr double kBandCaptionHeight = 8;

std::string Seconds(int32_t s) {
  return std::to_string(s) + "秒";
}

// The summary in plain words.
std::vector<std::string> SummarySentences(const ClassReport& report, const OverviewLine& line,
                                          const LevelCatalogue& catalogue,
                                          const ChartRankings& rankings,
                                          const ReportPageOptions& options) {
  std::vector<std::string> s;
  // At the goal, the sentence names the current level as passed; otherwise it says that level is
  // being worked on.
  s.push_back("到達レベル　" +
              (line.atGoal
                   ? std::string("ゴール（") + LevelName(catalogue, line.currentLevel) + " 合格）"
                   : LevelName(catalogue, line.currentLevel) + " に取り組んでいます"));
  s.push_back("合格したレベル　" + (line.clearedLevel > 0 ? LevelName(catalogue, line.clearedLevel)
                                                          : std::string("まだありません")));
  // The time-out clause appears only when at least one run in the period timed out.
  s.push_back("練習日数　" + std::to_string(line.days) + "日　　期間の回数　" +
              std::to_string(line.runs) + "回" +
              (line.timeOuts > 0 ? "（うち時間切れ " + std::to_string(line.timeOuts) + "回）"
                                 : std::string()));
  s.push_back("最後の練習日　" + (line.lastDay ? ReportDate(*line.lastDay) : std::string("なし")));
  std::string bests;
  for (const auto& [level, best] : line.levelBests) {
    bests += (bests.empty() ? "" : "　") + LevelName(catalogue, level) + " " + Seconds(best);
  }
  s.push_back("いちばん速い記録　" + (bests.empty() ? std::string("まだありません") : bests));
  if (options.includeRanks) {
    std::string ranks;
    for (const auto& [level, best] : line.levelBests) {
      // rankings.levels is indexed by level number. Rows with no recorded time (kNoBestTime) give
      // no rank.
      for (const RankingRow& row : rankings.levels[static_cast<size_t>(level)].times) {
        if (row.pupil == line.pupil && row.bestTime < kNoBestTime) {
          ranks += (ranks.empty() ? "" : "　") + LevelName(catalogue, level) + " " +
                   std::to_string(row.rank) + "位";
        }
      }
    }
    // The ranks sentence is left out entirely when no level yields a rank.
    if (!ranks.empty()) {
      s.push_back("タイムの順位（全員の中で）　" + ranks);
    }
  }
  (void)report;
  return s;
}

// Draws a chart band inside a box of the sheet: the band's own units (half widths from 0.1 to
// 1.0 across, band heights down) stretched over the box. The statistics block and the big titles
// are left out: the sheet says those things in its own words.
void DrawBand(Page& page, const ChartBand& band, double left, double top, double width,
              double height) {
  // The band's x runs from 0.1 to 1.0 across the box. For example, x = 0.55 lands at left +
  // width/2, and y = 0.5 lands halfway down.
  const double x0 = 0.1;
  const double x1 = 1.0;
  auto X = [&](double x) { return left + (x - x0) / (x1 - x0) * width; };
  auto Y = [&](double y) { return top + y * height; };
  for (const ChartLine& l : band.lines) {
    // Rule lines are skipped here, and the remaining widths are halved to suit the smaller band.
    if (l.role == ChartLineRole::kRule) {
      continue;
    }
    PageLine line;
    line.x1 = X(l.x1);
    line.y1 = Y(l.y1);
    line.x2 = X(l.x2);
    line.y2 = Y(l.y2);
    line.width = l.width / 2;
    line.colour = l.colour;
    page.lines.push_back(line);
  }
  // The top edge of the time axis, where the time-outs stand.
  PageLine edge;
  // This line spans the time axis from 0.2 to 0.9 at band height 0.1.
  edge.x1 = X(0.2);
  edge.x2 = X(0.9);
  edge.y1 = edge.y2 = Y(0.1);
  edge.width = 0.3;
  edge.colour = kFrameGrey;
  page.lines.push_back(edge);
  for (const ChartPoint& p : band.points) {
    PageDot dot;
    dot.x = X(p.x);
    dot.y = Y(p.y);
    dot.diameter = 3.5;
    dot.colour = p.colour;
    page.dots.push_back(dot);
  }
  for (const ChartTimeOut& t : band.timeOuts) {
    PageCross cross;
    cross.x = X(t.x);
    cross.y = Y(t.y);
    cross.size = 5;
    cross.width = 1.2;
    cross.colour = kChartTimeOutColour;
    page.crosses.push_back(cross);
  }
  // A band on the sheet is lower than on a chart page, so that texts the chart stacks (a best's
  // time over its date) could touch: a text that would overlap one placed before it goes below it.
  struct Box {
    double x, y, w, h;
  };
  std::vector<Box> placed;
  for (const ChartText& t : band.texts) {
    // The statistics block, the name and the band's title are said in the sheet's own words.
    if (t.cells || t.fromPageTop || t.fontSize >= 2 * kChartFontSize) {
      continue;
    }
    // For example, a 6-point chart text prints at 7.5 points.
    const double size = t.fontSize * kChartTextScale;
    Box box{X(t.x), Y(t.y), TextWidth(t.text, size), size};
    // The passes repeat until none moves the box. A move down can land it on a box checked earlier
    // in the same pass, and moves only ever go down, so the loop ends.
    for (bool moved = true; moved;) {
      moved = false;
      for (const Box& other : placed) {
        if (box.x < other.x + other.w && other.x < box.x + box.w && box.y < other.y + other.h &&
            other.y < box.y + box.h) {
          // The text goes 0.5 points below the box it touched.
          box.y = other.y + other.h + 0.5;
          moved = true;
        }
      }
    }
    placed.push_back(box);
    page.texts.push_back(PlacedText(box.x, box.y, t.text, size, TextAlign::kLeft, t.colour));
  }
}

void Legend(Page& page, double y) {
  double x = kMargin;
  const double size = 8.5;
  // This is the vertical centre of the label line, where the dots, the line sample and the cross
  // sit.
  const double middle = y + size / 2;
  auto label = [&](const std::string& text) {
    page.texts.push_back(PlacedText(x, y, text, size));
    // Each label moves x past its text plus a 14-point gap before the next sample.
    x += TextWidth(text, size) + 14;
  };
  PageDot best;
  best.x = x + 3;
  best.y = middle;
  best.diameter = 3.5;
  best.colour = kChartBestColour;
  page.dots.push_back(best);
  // Each dot sample is centred 3 points in, and the 9-point step leaves room before its label.
  x += 9;
  label("自己ベスト更新");
  PageDot other = best;
  other.x = x + 3;
  other.colour = kChartOtherColour;
  page.dots.push_back(other);
  x += 9;
  label("そのほかの回");
  PageLine step;
  step.x1 = x;
  step.x2 = x + 16;
  step.y1 = step.y2 = middle;
  step.width = 1.5;
  step.colour = kChartBestColour;
  page.lines.push_back(step);
  // The line sample is 16 points long, and the 20-point step adds a small gap before its label.
  x += 20;
  label("それまでの自己ベスト");
  PageCross cross;
  cross.x = x + 3;
  cross.y = middle;
  cross.size = 5;
  cross.width = 1.2;
  cross.colour = kChartTimeOutColour;
  page.crosses.push_back(cross);
  x += 9;
  label("時間切れ（グラフの上の端）");
}

}  // namespace

std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    // The decoded length moves i forward, so each byte that is not UTF-8 yields one U+FFFD.
    const Utf8Char c = DecodeUtf8At(utf8, i);
    out.push_back(c.codePoint);
    i += c.length;
  }
  return out;
}

bool IsHalfWidth(char32_t c) {
  // These ranges match the half-width CIDs that the PDF writer gives half an em.
  return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
}

// For example, "Ab山" at size 10 is 0.5 + 0.5 + 1 = 2 ems, that is 20 points.
double TextWidth(std::string_view utf8, double size) {
  double ems = 0;
  for (char32_t c : CodePoints(utf8)) {
    ems += IsHalfWidth(c) ? 0.5 : 1.0;
  }
  return ems * size;
}

std::string FitText(std::string_view utf8, double size, double width) {
  if (TextWidth(utf8, size) <= width) {
    return std::string(utf8);
  }
  std::string out;
  // The "…" is not ASCII, so a full em is kept for it. For example, "ABCDEF" at size 10 in 25
  // points keeps A, B and C (used 25) and returns "ABC…".
  double used = size;  // room for the "…"
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Char c = DecodeUtf8At(utf8, i);
    const double w = (IsHalfWidth(c.codePoint) ? 0.5 : 1.0) * size;
    if (used + w > width) {
      break;
    }
    used += w;
    // An invalid sequence is written as U+FFFD instead of copying its bytes, so the cut text is
    // valid UTF-8.
    if (c.valid) {
      out.append(utf8, i, c.length);
    } else {
      out += "\uFFFD";
    }
    i += c.length;
  }
  return out + "…";
}

// The mark is matched by its text; any other text prints in ordinary ink.
uint32_t MarkColour(std::string_view mark) {
  if (mark == kMarkNoPractice) {
    return kNoPracticeColour;
  }
  if (mark == kMarkStuck) {
    return kStuckColour;
  }
  if (mark == kMarkImproved) {
    return kImprovedColour;
  }
  return kPageInk;
}

PageDocument OverviewPages(const ClassReport& report, const ReportPageOptions& options) {
  PageDocument document;
  document.title = "学級の様子 " + ReportScopeText(report) + " " + PeriodText(report.period);
  // The table starts below the title and scope lines, 46 points under the top margin.
  const double tableTop = kMargin + 46;
  // The page is landscape, so its height is the A4 width: 595.28 − 40 − 39 − 8 = 508.28.
  const double tableBottom = kA4WidthPoints - kMargin - 3 * 13 - 8;
  // (508.28 − 86) / 15 = 28.15, which gives 28 rows, one of them the heading, so 27 lines per
  // page.
  const auto perPage = static_cast<size_t>((tableBottom - tableTop) / kRowHeight) - 1;
  // The page count is rounded up and is at least 1. For example, 30 lines give 2 pages with 27 and
  // 3 lines, and no lines still give one page with the notice.
  const size_t count = std::max<size_t>(1, (report.lines.size() + perPage - 1) / perPage);
  std::array<std::string, 11> headings;
  for (size_t i = 0; i < headings.size(); ++i) {
    headings[i] = kOverviewHeadings[i];
  }
  for (size_t n = 0; n < count; ++n) {
    Page page;
    // Width and height are swapped for landscape, and the PDF writer takes the MediaBox from them.
    page.width = kA4HeightPoints;
    page.height = kA4WidthPoints;
    OverviewHeader(page, report, options, static_cast<int>(n) + 1, static_cast<int>(count));
    double y = TableRow(page, tableTop, headings, true, false, {});
    // The stripe follows the report's line index, not the row on the page, so the alternation
    // carries on across pages.
    for (size_t i = n * perPage; i < std::min(report.lines.size(), (n + 1) * perPage); ++i) {
      const OverviewLine& line = report.lines[i];
      y = TableRow(page, y, line.Cells(), false, (i % 2) == 1, MarksOf(line));
    }
    // The notice stands under the heading row, where the first line would have been.
    if (report.lines.empty()) {
      page.texts.push_back(PlacedText(
          kMargin, y + 8,
          "この学年・学級には生徒がいません。名簿と学年の選び方を確かめてください。", 10));
    }
    MarkKey(page);
    document.pages.push_back(std::move(page));
  }
  return document;
}

Page PupilSheet(const ClassReport& report, const OverviewLine& line,
                const LevelCatalogue& catalogue, const RosterTables& roster,
                const ChartRankings& rankings, const ReportPageOptions& options) {
  Page page;
  // The page is the default A4 portrait, so inner is 515.28 points wide.
  const double right = page.width - kMargin;
  const double inner = right - kMargin;
  page.texts.push_back(PlacedText(kMargin, kMargin, "個人票", 18));
  page.texts.push_back(PlacedText(right, kMargin + 4, options.schoolName, 11, TextAlign::kRight));
  page.texts.push_back(
      PlacedText(kMargin, kMargin + 32, line.name + "　さん（" + line.grade + "）", 16));
  page.texts.push_back(PlacedText(
      kMargin, kMargin + 58,
      "学年・学級　" + ReportScopeText(report) + "　　期間　" + PeriodText(report.period), 10.5));
  double y = kMargin + 82;

  // The summary, framed.
  std::vector<std::string> sentences;
  // A pupil with no last practice day gets one sentence and no charts.
  const bool everRan = line.lastDay.has_value();
  if (everRan) {
    sentences = SummarySentences(report, line, catalogue, rankings, options);
  } else {
    sentences = {kNoRunsSentence};
  }
  // Rows are 18 points apart plus 14 points of padding. For example, 5 sentences give a box 104
  // points high.
  const double boxHeight = static_cast<double>(sentences.size()) * kSummaryStep + 14;
  page.rects.push_back(Frame(kMargin, y, inner, boxHeight));
  double ty = y + 9;
  for (const std::string& s : sentences) {
    page.texts.push_back(
        PlacedText(kMargin + 12, ty, FitText(s, kSummaryFont, inner - 24), kSummaryFont));
    ty += kSummaryStep;
  }
  y += boxHeight + 16;

  // The charts of every level the pupil ran, up to the period's end.
  const double commentTop = page.height - kMargin - kCommentBoxHeight;
  // Charts are drawn only when the pupil ran and the report carries its runs.
  if (everRan && report.runs) {
    ChartRequest request;
    request.pupil = line.pupil;
    request.currentPupil = line.pupil;
    // Levels are added from 1 upward and stop at the first level that IsPlayedLevel rejects or
    // that passes levelCount.
    for (int level = 1; level <= catalogue.levelCount && IsPlayedLevel(level); ++level) {
      request.levels.push_back(level);
    }
    request.filterText = report.filterText;
    // now is one day past the period's last day, so runs on that last day still count.
    request.now = report.period.lastDay + 1.0;
    request.target = ChartTarget::kPaper;
    request.schoolName = options.schoolName;
    request.showRanks = false;
    const Chart chart = BuildChart(catalogue, roster, *report.runs, rankings, request);
    // The free room lies between the summary and the legend, which sits 12 points above the
    // comment box.
    const double room = commentTop - kLegendHeight - 12 - y;
    // At least one band is assumed, so the division below never divides by zero.
    const auto bands = static_cast<double>(std::max<size_t>(chart.bands.size(), 1));
    // For example, commentTop = 841.89 − 40 − 110 = 691.89. With y = 250, room is 411.89, and
    // three bands get (411.89 − 20) / 3 = 130.63 each; one band is capped at 150.
    const double bandHeight = std::min(kMaxBandHeight, (room - kBandGap * (bands - 1)) / bands);
    for (const ChartBand& band : chart.bands) {
      int runs = 0;
      // This counts every run RunsOf returns for the pupil at the band's level.
      for (const ChartRun& r : report.runs->RunsOf(line.pupil)) {
        runs += r.level == band.level ? 1 : 0;
      }
      page.texts.push_back(PlacedText(
          kMargin, y,
          LevelName(catalogue, band.level) + "　これまでの記録 " + std::to_string(runs) + "回" +
              (band.timeOuts.empty()
                   ? std::string()
                   : "（時間切れ " + std::to_string(band.timeOuts.size()) + "回）"),
          10));
      // The band's box lies under its caption, so that the scale's top text stays clear of it.
      DrawBand(page, band, kMargin, y + kBandCaptionHeight, inner, bandHeight - kBandCaptionHeight);
      y += bandHeight + kBandGap;
    }
    // The legend stands just above the comment box, in the room the band height left free.
    Legend(page, commentTop - kLegendHeight - 4);
  }

  // The box for the teacher's handwritten comment.
  page.rects.push_back(Frame(kMargin, commentTop, inner, kCommentBoxHeight, 1.0));
  // The comment box and its caption are drawn on every sheet, with or without charts.
  page.texts.push_back(PlacedText(kMargin + 8, commentTop + 6, kTeacherBoxCaption, 10.5));
  return page;
}

PageDocument PupilSheets(const ClassReport& report, const LevelCatalogue& catalogue,
                         const RosterTables& roster, const ChartRankings& rankings,
                         const ReportPageOptions& options) {
  PageDocument document;
  document.title = "個人票 " + ReportScopeText(report) + " " + PeriodText(report.period);
  // There is one page per line, in the report's line order.
  for (const OverviewLine& line : report.lines) {
    document.pages.push_back(PupilSheet(report, line, catalogue, roster, rankings, options));
  }
  return document;
}

}  // namespace numora
