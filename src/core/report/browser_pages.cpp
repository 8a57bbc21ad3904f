/*
 * Lays out the results browser's list as printable pages. The constructor trims the find text and
 * collects, once, the indices of the matching lines. PageAt then builds any one page from those
 * indices: a title block, the column heads and up to kRowsPerPage run rows. Each row's record is
 * read from the list and decoded only when its page is made. Row places the cells by the fixed
 * widths of kColumns.
 */
#include "core/report/browser_pages.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/admin/browser_find.h"
#include "core/platform/dates.h"
#include "core/platform/utf8_text.h"
#include "core/records/result_record.h"

namespace numora {

namespace {

constexpr double kMargin = 40;
constexpr double kTitleFont = 14;
constexpr double kSmallFont = 9;
constexpr double kTableFont = 9;
constexpr double kRowHeight = 14;
// The table starts 88 points down, below the title line at 40 and the find and print line at 64.
constexpr double kTableTop = kMargin + 48;

// The nine columns: head, width in points (515 inside the margins of a portrait page) and whether
// the cells stand right-aligned.
struct Column {
  const char* head;
  double width;
  bool right;
};
constexpr std::array<Column, 9> kColumns = {{
    {"記録番号", 52, true},
    {"日付", 64, false},
    {"時刻", 52, false},
    {"レベル", 42, false},
    {"時間", 52, true},
    {"番号", 34, true},
    {"名前", 110, false},
    {"学年", 34, false},
    {"学校", 75, false},
}};

double TableWidth() {
  double width = 0;
  for (const Column& c : kColumns) {
    width += c.width;
  }
  return width;
}

// One row of the table at y: the heads, or a run's cells.
void Row(Page& page, double y, const std::array<std::string, 9>& cells, bool heading, bool stripe) {
  const double width = TableWidth();
  TableRowGround(page, kMargin, y, width, kRowHeight, heading, stripe);
  double x = kMargin;
  // Centres the 9-point text in the 14-point row, so the text top is 2.5 points below y.
  const double top = y + (kRowHeight - kTableFont) / 2;
  for (size_t c = 0; c < kColumns.size(); ++c) {
    const double w = kColumns[c].width;
    // Heads always stand left. Right-aligned cells are placed whole, 4 points in from the column's
    // right edge, while left ones are cut by FitText to the column width less 8 points.
    if (kColumns[c].right && !heading) {
      page.texts.push_back(PlacedText(x + w - 4, top, cells[c], kTableFont, TextAlign::kRight));
    } else {
      page.texts.push_back(
          PlacedText(x + 4, top, FitText(cells[c], kTableFont, w - 8), kTableFont));
    }
    x += w;
  }
}

}  // namespace

BrowserPrint::BrowserPrint(const InstallationSettings& installation, const RosterTables& roster,
                           const BrowserList& list, const std::string& findText, double printedOn)
    : installation_(installation),
      roster_(roster),
      list_(list),
      findText_(TrimWideBlanks(findText)),
      printedOn_(printedOn),
      lines_(MatchingBrowserLines(list, roster, findText_)) {}

int BrowserPrint::pageCount() const {
  // Rounds up: 97 lines take (97 + 47) / 48 = 3 pages, and an empty list still gives 1.
  return std::max(1, static_cast<int>((lines_.size() + kRowsPerPage - 1) / kRowsPerPage));
}

std::string BrowserPrint::title() const {
  const std::string what = findText_.empty() ? "すべての記録" : "「" + findText_ + "」の記録";
  return "成績一覧　" + what + "　" + std::to_string(lines_.size()) + "件";
}

Page BrowserPrint::PageAt(int index) const {
  Page page;
  page.texts.push_back(PlacedText(kMargin, kMargin, title(), kTitleFont));
  page.texts.push_back(PlacedText(page.width - kMargin, kMargin + 4, installation_.schoolName, 10,
                                  TextAlign::kRight));
  page.texts.push_back(PlacedText(
      kMargin, kMargin + 24,
      findText_.empty() ? std::string("検索の文字なし：すべての記録を印刷")
                        : "検索「" + findText_ + "」（記録番号・生徒番号・名前）に当たる記録",
      kSmallFont));
  page.texts.push_back(PlacedText(
      page.width - kMargin, kMargin + 24,
      "印刷 " + FormatShortDate(printedOn_) + " " + FormatTimeOfDay(printedOn_).substr(0, 5),
      kSmallFont, TextAlign::kRight));
  std::array<std::string, 9> heads;
  for (size_t c = 0; c < kColumns.size(); ++c) {
    heads[c] = kColumns[c].head;
  }
  Row(page, kTableTop, heads, true, false);
  // The rows of this page: for index 1 of 100 lines, positions 48 to 95; the last page stops at
  // lines_.size().
  const size_t first = static_cast<size_t>(index) * kRowsPerPage;
  const size_t last = std::min(lines_.size(), first + kRowsPerPage);
  double y = kTableTop + kRowHeight;
  // An empty list prints only the heads and this note, on page 1 of 1.
  if (lines_.empty()) {
    page.texts.push_back(PlacedText(kMargin + 4, y + 6, "印刷する記録はありません。", 10));
  }
  for (size_t i = first; i < last; ++i) {
    const size_t line = lines_[i];
    // Asks the list for this one line's 44-byte record and decodes it here, with the roster
    // supplying the name.
    list_.VisitLines(line, 1, [&](size_t, const unsigned char* in44) {
      const BrowserCells c = BrowserLineCells(installation_, roster_, list_.RecordNumber(line),
                                              DecodeResultRecord(in44));
      Row(page, y,
          {c.record, c.date, c.time, c.level, c.seconds, c.pupil, c.name, c.grade, c.school}, false,
          (i - first) % 2 == 1);
      return true;
    });
    y += kRowHeight;
  }
  // The foot sits 30 points above the bottom edge, centred.
  page.texts.push_back(
      PlacedText(page.width / 2, page.height - kMargin + 10,
                 std::to_string(index + 1) + " / " + std::to_string(pageCount()) + " ページ",
                 kSmallFont, TextAlign::kCentre));
  return page;
}

}  // namespace numora
