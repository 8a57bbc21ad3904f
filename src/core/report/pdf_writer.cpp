/*
 * Turns a PageDocument into PDF bytes without any library. PageContent converts each page's
 * display list into content-stream operators, flipping y because pages measure down from the top
 * and PDF measures up from the bottom. Texts become hex UTF-16 strings shown in a non-embedded
 * Type0 font, with a ToUnicode map alongside. PdfFile appends numbered objects and records each
 * one's byte offset as it goes; Finish builds the cross-reference table from those offsets.
 * PdfDocument reserves object numbers before writing bodies, so an object can refer to one that is
 * written later.
 */
#include "core/report/pdf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/report/page_model.h"

namespace numora {

namespace {

// Bézier handle length for a quarter circle.
constexpr double kCircleHandle = 0.5523;
// The text's baseline below the top of its line, in ems.
constexpr double kAscent = 0.88;
// This is the substitute for characters that the two-byte encoding cannot carry.
constexpr char32_t kGeta = U'\u3013';

// The value is written with two decimals, then trailing zeros and the point are trimmed. For
// example, 12.5 gives "12.50", then "12.5"; 3 gives "3.00", then "3"; and −0.001 gives "-0.00",
// then "-0", which becomes "0".
std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  while (s.size() > 1 && s.back() == '0') {
    s.pop_back();
  }
  if (!s.empty() && s.back() == '.') {
    s.pop_back();
  }
  return s == "-0" ? "0" : s;
}

// The colour is stored as &H00BBGGRR, so red is the low byte. For example, 0x0060D0 gives red
// 208/255 → "0.82", green 96/255 → "0.38", blue → "0".
std::string Rgb(uint32_t bbggrr) {
  const double r = static_cast<double>(bbggrr & 0xFFU) / 255.0;
  const double g = static_cast<double>((bbggrr >> 8) & 0xFFU) / 255.0;
  const double b = static_cast<double>((bbggrr >> 16) & 0xFFU) / 255.0;
  return Num(r) + " " + Num(g) + " " + Num(b);
}

// The text as UTF-16 code units in hexadecimal, for a string in angle brackets.
std::string Utf16Hex(std::string_view utf8) {
  std::string hex;
  char unit[8];
  for (char32_t c : CodePoints(utf8)) {
    // Surrogate values and code points above U+FFFF cannot be written as one four-digit unit, so
    // every character becomes exactly one two-byte code.
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      c = kGeta;
    }
    std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
    hex += unit;
  }
  return hex;
}

std::string TextOperators(const PageText& t, double pageHeight) {
  double x = t.x;
  if (t.align != TextAlign::kLeft) {
    const double w = TextWidth(t.text, t.size);
    // For example, text 20 points wide at x = 100 starts at 80 when right-aligned and at 90 when
    // centred.
    x -= t.align == TextAlign::kRight ? w : w / 2;
  }
  // PDF places text by its baseline from the page's bottom. For example, on a page 841.89 high, y
  // = 40 at size 16 gives 841.89 − (40 + 14.08) = 787.81.
  const double baseline = pageHeight - (t.y + kAscent * t.size);
  // A blank is no glyph but a move of half an em: readers that stand in another font for the
  // standard one draw no box for it, and text extraction still finds the word break.
  std::string shown = "[";
  size_t start = 0;
  // The loop runs while start ≤ size, so a trailing blank still emits its move and an empty text
  // gives "[]". For example, "a b" gives [<0061> -500 <0062>], and two blanks in a row give two
  // moves with no string between them.
  while (start <= t.text.size()) {
    const size_t blank = std::min(t.text.find(' ', start), t.text.size());
    if (blank > start) {
      shown += '<';
      shown += Utf16Hex(std::string_view(t.text).substr(start, blank - start));
      shown += '>';
    }
    if (blank < t.text.size()) {
      // In a TJ array, a number is a shift in thousandths of an em, and a negative one moves the
      // next glyph to the right.
      shown += " -500 ";
    }
    start = blank + 1;
  }
  shown += "]";
  return "BT " + Rgb(t.colour) + " rg /F1 " + Num(t.size) + " Tf 1 0 0 1 " + Num(x) + " " +
         Num(baseline) + " Tm " + shown + " TJ ET\n";
}

std::string Circle(double cx, double cy, double r) {
  // The circle is four cubic Bézier quarters, anticlockwise from the rightmost point, with handles
  // of 0.5523·r.
  const double k = kCircleHandle * r;
  auto pt = [](double x, double y) { return Num(x) + " " + Num(y) + " "; };
  return pt(cx + r, cy) + "m " + pt(cx + r, cy + k) + pt(cx + k, cy + r) + pt(cx, cy + r) + "c " +
         pt(cx - k, cy + r) + pt(cx - r, cy + k) + pt(cx - r, cy) + "c " + pt(cx - r, cy - k) +
         pt(cx - k, cy - r) + pt(cx, cy - r) + "c " + pt(cx + k, cy - r) + pt(cx + r, cy - k) +
         pt(cx + r, cy) + "c f\n";
}

std::string PageContent(const Page& page) {
  const double h = page.height;
  // Round caps and joins apply to every stroke that follows on the page.
  std::string s = "1 J 1 j\n";
  for (const PageRect& r : page.rects) {
    // The re operator takes the rectangle's lower-left corner, so the flipped y is h − y − height.
    // For example, a 20-high box at y = 40 on an 841.89 page gives 781.89.
    const std::string box = Num(r.x) + " " + Num(h - r.y - r.height) + " " + Num(r.width) + " " +
                            Num(r.height) + " re ";
    // The fill is drawn before the frame, so the frame stays visible over its own fill.
    if (r.fill) {
      s += Rgb(*r.fill) + " rg " + box + "f\n";
    }
    if (r.lineWidth > 0) {
      s += Rgb(r.colour) + " RG " + Num(r.lineWidth) + " w " + box + "S\n";
    }
  }
  for (const PageLine& l : page.lines) {
    s += Rgb(l.colour) + " RG " + Num(l.width) + " w " + Num(l.x1) + " " + Num(h - l.y1) + " m " +
         Num(l.x2) + " " + Num(h - l.y2) + " l S\n";
  }
  for (const PageDot& d : page.dots) {
    s += Rgb(d.colour) + " rg " + Circle(d.x, h - d.y, d.diameter / 2);
  }
  for (const PageCross& c : page.crosses) {
    const double r = c.size / 2;
    const double y = h - c.y;
    // Both diagonals go into one path, and a single stroke draws them.
    s += Rgb(c.colour) + " RG " + Num(c.width) + " w " + Num(c.x - r) + " " + Num(y - r) + " m " +
         Num(c.x + r) + " " + Num(y + r) + " l " + Num(c.x - r) + " " + Num(y + r) + " m " +
         Num(c.x + r) + " " + Num(y - r) + " l S\n";
  }
  // Texts come last, so they lie over every fill, line and mark drawn before them.
  for (const PageText& t : page.texts) {
    s += TextOperators(t, h);
  }
  return s;
}

// The map from the two-byte codes of the text back to Unicode: each code is its own character.
std::string ToUnicodeMap() {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  char line[40];
  // At most 100 ranges in one section; a range keeps its first byte.
  for (int block = 0; block < 256; block += 100) {
    // The 256 high bytes are split into sections of 100, 100 and 56.
    const int count = block + 100 <= 256 ? 100 : 256 - block;
    map += std::to_string(count) + " beginbfrange\n";
    for (int hi = block; hi < block + count; ++hi) {
      if (hi >= 0xD8 && hi <= 0xDF) {
        // Surrogate codes are never written (such characters become 〓); map them to 〓 too.
        std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <3013>\n", hi, hi);
      } else {
        // Each range maps the codes <hh00>–<hhFF> onto values starting at <hh00>, so every code
        // reads back as the same UTF-16 value.
        std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", hi, hi, hi);
      }
      map += line;
    }
    map += "endbfrange\n";
  }
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return map;
}

// A text string of the document's information: UTF-16 with its byte order mark.
std::string InfoString(std::string_view utf8) {
  // FEFF marks the hex that follows as big-endian UTF-16, which the document's information strings
  // need for non-Latin text.
  return "<FEFF" + Utf16Hex(utf8) + ">";
}

class PdfFile {
 public:
  // Reserves an object number.
  int Reserve() {
    // Numbers start at 1. Number n's offset lives in offsets_[n − 1] and stays 0 until Put is
    // called.
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size());
  }
  void Put(int number, const std::string& body) {
    // The offset is taken before appending, so it points at the "n 0 obj" line.
    offsets_[static_cast<size_t>(number - 1)] = out_.size();
    out_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  void PutStream(int number, const std::string& dictionary, const std::string& data) {
    // /Length counts only the data bytes; the newline before endstream is not included.
    Put(number, "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
                    data + "\nendstream");
  }
  std::string Finish(int root, int info) {
    const size_t xref = out_.size();
    // Entry 0 is the head of the free list, with generation 65535. It is why both the count here
    // and /Size are offsets_.size() + 1.
    out_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    char entry[24];
    for (size_t offset : offsets_) {
      // Every entry is exactly 20 bytes, ending in a blank and a newline as the cross-reference
      // table requires.
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
      out_ += entry;
    }
    out_ += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " +
            std::to_string(root) + " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    // out_ is moved out, so Finish can be used only once per PdfFile.
    return std::move(out_);
  }

 private:
  // The second header line is a comment of bytes above 127, which marks the file as binary.
  std::string out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets_;
};

}  // namespace

std::string PdfDocument(const PageDocument& document) {
  PdfFile pdf;
  // These fixed objects take numbers 1 to 7 in this order, and page objects start at 8.
  const int catalog = pdf.Reserve();
  const int pages = pdf.Reserve();
  const int font = pdf.Reserve();
  const int cidFont = pdf.Reserve();
  const int descriptor = pdf.Reserve();
  const int toUnicode = pdf.Reserve();
  const int info = pdf.Reserve();
  pdf.Put(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  // The font names a CMap encoding and has no font file, so the reader supplies its own Japanese
  // Gothic face.
  pdf.Put(font,
          "<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiKakuGo-W5 /Encoding "
          "/UniJIS-UCS2-HW-H /DescendantFonts [" +
              std::to_string(cidFont) + " 0 R] /ToUnicode " + std::to_string(toUnicode) +
              " 0 R >>");
  // Full-width glyphs are an em wide; the half-width Latin (CID 231–325) and katakana (327–389)
  // half an em, as TextWidth measures them.
  pdf.Put(cidFont,
          "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /HeiseiKakuGo-W5 /CIDSystemInfo "
          "<< /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /FontDescriptor " +
              std::to_string(descriptor) + " 0 R /DW 1000 /W [231 325 500 327 389 500] >>");
  // The descriptor's metrics describe the face for readers that stand in another font for it.
  pdf.Put(descriptor,
          "<< /Type /FontDescriptor /FontName /HeiseiKakuGo-W5 /Flags 4 /FontBBox [-92 -250 1010 "
          "922] /ItalicAngle 0 /Ascent 752 /Descent -221 /CapHeight 737 /StemV 114 >>");
  pdf.PutStream(toUnicode, "", ToUnicodeMap());
  pdf.Put(info,
          "<< /Title " + InfoString(document.title) + " /Producer " + InfoString("Numora") + " >>");
  std::string kids;
  std::vector<int> pageNumbers;
  // All page objects are reserved before any content, so the kids list is complete before the
  // first page object is written.
  for (size_t i = 0; i < document.pages.size(); ++i) {
    pageNumbers.push_back(pdf.Reserve());
    kids += std::to_string(pageNumbers.back()) + " 0 R ";
  }
  for (size_t i = 0; i < document.pages.size(); ++i) {
    const Page& page = document.pages[i];
    // With n pages, page k's content stream gets number 8 + n + k. For example, two pages take 8
    // and 9, and their contents take 10 and 11.
    const int content = pdf.Reserve();
    pdf.PutStream(content, "", PageContent(page));
    // The MediaBox comes from each page's own size, so landscape overview pages keep their swapped
    // width and height.
    pdf.Put(pageNumbers[i], "<< /Type /Page /Parent " + std::to_string(pages) +
                                " 0 R /MediaBox [0 0 " + Num(page.width) + " " + Num(page.height) +
                                "] /Resources << /Font << /F1 " + std::to_string(font) +
                                " 0 R >> >> /Contents " + std::to_string(content) + " 0 R >>");
  }
  // The Pages node is written last, once the kids list exists. A document with no pages gets an
  // empty Kids array and a /Count of 0.
  pdf.Put(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                     std::to_string(document.pages.size()) + " >>");
  return pdf.Finish(catalog, info);
}

}  // namespace numora
