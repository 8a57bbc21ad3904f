#pragma once

// Printed pages as a display list that knows no printer: texts, lines, frames, dots and crosses on
// pages measured in points (1/72 inch) from the page's top-left corner. The PDF writer and the
// desktop's painter draw the same list, so a page looks alike wherever it is made.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace numora {

inline constexpr double kA4WidthPoints = 595.28;
inline constexpr double kA4HeightPoints = 841.89;

inline constexpr uint32_t kPageInk = 0x000000;  // &H00BBGGRR
// The grey of frames and rules, and the fills of a table's heading row and of every other row.
inline constexpr uint32_t kFrameGrey = 0x808080;
inline constexpr uint32_t kHeadingFill = 0xE8E8E8;
inline constexpr uint32_t kStripeFill = 0xF6F6F6;

enum class TextAlign { kLeft, kCentre, kRight };

struct PageText {
  double x = 0;  // the left edge, the centre or the right edge, as align says
  double y = 0;  // the top of the text's line
  double size = 10;
  std::string text;  // UTF-8, one line
  uint32_t colour = kPageInk;
  TextAlign align = TextAlign::kLeft;
};

struct PageLine {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  double width = 0.5;
  uint32_t colour = kPageInk;
};

struct PageRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double lineWidth = 0.5;        // 0: no frame
  uint32_t colour = kPageInk;    // the frame's
  std::optional<uint32_t> fill;  // none: not filled
};

struct PageDot {
  double x = 0;  // centre
  double y = 0;
  double diameter = 3;
  uint32_t colour = kPageInk;
};

struct PageCross {
  double x = 0;  // centre
  double y = 0;
  double size = 5;
  double width = 1;
  uint32_t colour = kPageInk;
};

struct Page {
  double width = kA4WidthPoints;
  double height = kA4HeightPoints;
  std::vector<PageRect> rects;  // drawn first
  std::vector<PageLine> lines;
  std::vector<PageDot> dots;
  std::vector<PageCross> crosses;
  std::vector<PageText> texts;  // drawn last
};

// A text at (x, y) in the size, alignment and colour given.
inline PageText PlacedText(double x, double y, std::string text, double size,
                           TextAlign align = TextAlign::kLeft, uint32_t colour = kPageInk) {
  PageText t;
  t.x = x;
  t.y = y;
  t.text = std::move(text);
  t.size = size;
  t.align = align;
  t.colour = colour;
  return t;
}

// One row of a printed table between left and left + width, from y down height points: the
// heading row and every other row filled (no frame), and the rule under it, heavier under the
// heads.
inline void TableRowGround(Page& page, double left, double y, double width, double height,
                           bool heading, bool stripe) {
  if (heading || stripe) {
    PageRect fill;
    fill.x = left;
    fill.y = y;
    fill.width = width;
    fill.height = height;
    fill.lineWidth = 0;
    fill.fill = heading ? kHeadingFill : kStripeFill;
    page.rects.push_back(fill);
  }
  PageLine rule;
  rule.x1 = left;
  rule.x2 = left + width;
  rule.y1 = rule.y2 = y + height;
  rule.width = heading ? 0.8 : 0.3;
  rule.colour = heading ? kPageInk : kFrameGrey;
  page.lines.push_back(rule);
}

struct PageDocument {
  std::string title;
  std::vector<Page> pages;
};

// The code points of UTF-8 text, decoded by DecodeUtf8At: a byte that is not UTF-8 is U+FFFD.
std::u32string CodePoints(std::string_view utf8);

// The width of a text in the size given, as the pages measure it: a full em for every character
// but the half-width ones (ASCII and half-width katakana), which take half an em.
double TextWidth(std::string_view utf8, double size);
// Whether a character (a Unicode code point) is set half an em wide.
bool IsHalfWidth(char32_t c);

// The text cut at the end (with "…") to fit a width.
std::string FitText(std::string_view utf8, double size, double width);

}  // namespace numora
