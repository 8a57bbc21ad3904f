/*
 * Character-level helpers for UTF-8 text. They count and cut by characters, trim ASCII and
 * full-width spaces, pad to display cells, replace control and reordering characters, and turn
 * full-width number input into ASCII. Positions advance by the decoder's lengths, so every offset
 * falls at a character start as DecodeUtf8At sees it. Cell widths are simple: ASCII and half-width
 * katakana take one cell, and every other character takes two.
 */
#include "core/platform/utf8_text.h"

namespace numora {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Bytes of the character at i: ASCII without a call, the rest as the decoder steps.
size_t CharLengthAt(std::string_view utf8, size_t i) {
  // ASCII bytes are one byte long without a call to the decoder.
  return static_cast<unsigned char>(utf8[i]) < 0x80 ? 1 : DecodeUtf8At(utf8, i).length;
}

// C0 controls, DEL, C1 controls and the invisible marks that reorder the text around them.
bool IsControlCharacter(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Full-width forms that an input method types into a number, and their ASCII forms.
struct WideForm {
  std::string_view wide;
  char ascii;
};
constexpr WideForm kWideForms[] = {
    {"０", '0'}, {"１", '1'}, {"２", '2'}, {"３", '3'}, {"４", '4'}, {"５", '5'},
    {"６", '6'}, {"７", '7'}, {"８", '8'}, {"９", '9'}, {"－", '-'},  // full-width hyphen-minus
    {"−", '-'},                                                       // minus sign
    {"ー", '-'},  // the long vowel mark the "-" key gives in kana input
    {"‐", '-'},   // hyphen
    {"＋", '+'}, {"．", '.'}, {"。", '.'}, {"｡", '.'},
};

}  // namespace

size_t CharCount(std::string_view utf8) {
  size_t n = 0;
  // Counts the decoder's steps, so a stray byte counts as whatever length the decoder gives it.
  for (size_t i = 0; i < utf8.size(); i += CharLengthAt(utf8, i)) {
    ++n;
  }
  return n;
}

// A count past the end gives utf8.size(). n of 0 gives 0.
size_t CharOffset(std::string_view utf8, size_t n) {
  size_t i = 0;
  for (; i < utf8.size() && n > 0; --n) {
    i += CharLengthAt(utf8, i);
  }
  return i;
}

std::string LeftChars(std::string_view utf8, size_t n) {
  return std::string(utf8.substr(0, CharOffset(utf8, n)));
}

// start0 counts from zero. An n of npos takes the rest of the text.
std::string MidChars(std::string_view utf8, size_t start0, size_t n) {
  const std::string_view rest = utf8.substr(CharOffset(utf8, start0));
  if (n == std::string_view::npos) {
    return std::string(rest);
  }
  return std::string(rest.substr(0, CharOffset(rest, n)));
}

std::string RightChars(std::string_view utf8, size_t n) {
  const size_t count = CharCount(utf8);
  if (n >= count) {
    return std::string(utf8);
  }
  // "あいう" with n 2 has a count of 3, so the result starts at character 1: "いう".
  return MidChars(utf8, count - n);
}

std::string TrimSpaces(std::string_view text) {
  // Only ' ' is trimmed; tabs stay. A text of spaces only gives an empty string.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

std::string TrimTrailingSpaces(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string TrimWideBlanks(std::string_view text) {
  for (bool again = true; again;) {
    again = false;
    if (!text.empty() && IsBlank(text.front())) {
      text.remove_prefix(1);
      again = true;
    } else if (text.starts_with(kWideSpace)) {
      text.remove_prefix(kWideSpace.size());
      again = true;
    }
    if (!text.empty() && IsBlank(text.back())) {
      text.remove_suffix(1);
      again = true;
    } else if (text.ends_with(kWideSpace)) {
      text.remove_suffix(kWideSpace.size());
      again = true;
    }
  }
  return std::string(text);
}

// Puts width spaces in front and keeps the last width characters. "12" at width 5 gives "   12",
// and "123456" at width 3 gives "456".
std::string AlignRight(std::string_view text, size_t width) {
  std::string padded(width, ' ');
  padded += text;
  return RightChars(padded, width);
}

// Counts characters, not cells. fill is appended once for each missing character.
std::string FitChars(std::string_view text, size_t width, std::string_view fill) {
  const size_t count = CharCount(text);
  if (count >= width) {
    return LeftChars(text, width);
  }
  std::string fitted(text);
  for (size_t i = count; i < width; ++i) {
    fitted += fill;
  }
  return fitted;
}

namespace {

// The cells of the character starting at byte i, and its length in bytes.
size_t CellsAt(std::string_view utf8, size_t i, size_t& bytes) {
  const Utf8Char c = DecodeUtf8At(utf8, i);
  bytes = c.length;
  // ASCII, and the half-width katakana with their marks (U+FF61 to U+FF9F), take one cell.
  if (c.codePoint < 0x80 || (c.codePoint >= 0xFF61 && c.codePoint <= 0xFF9F)) {
    return 1;
  }
  return 2;
}

}  // namespace

size_t CellWidth(std::string_view utf8) {
  size_t cells = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t bytes = 0;
    cells += CellsAt(utf8, i, bytes);
    i += bytes;
  }
  return cells;
}

// Takes whole characters while they fit and never splits a two-cell one. It pads with full-width
// spaces, then a single ASCII space for an odd remainder. "aあい" in 4 cells keeps "aあ" (3 cells),
// stops because "い" would make 5, and adds one space.
std::string FitCells(std::string_view utf8, size_t cells) {
  std::string out;
  size_t used = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t bytes = 0;
    const size_t w = CellsAt(utf8, i, bytes);
    if (used + w > cells) {
      break;
    }
    out.append(utf8.substr(i, bytes));
    used += w;
    i += bytes;
  }
  for (; used + 2 <= cells; used += 2) {
    out += kWideSpace;
  }
  if (used < cells) {
    out += ' ';
  }
  return out;
}

std::string WithoutControlCharacters(std::string_view utf8) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Char c = DecodeUtf8At(utf8, i);
    // Only validly decoded control characters are replaced. Undecodable bytes are copied as they
    // stand.
    if (c.valid && IsControlCharacter(c.codePoint)) {
      out += kReplacement;
    } else {
      out.append(utf8, i, c.length);
    }
    i += c.length;
  }
  return out;
}

std::string AsciiNumberInput(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const WideForm* found = nullptr;
    // Only bytes of 0x80 and above are looked up, and the first table entry that matches wins.
    // ASCII is copied unchanged.
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      for (const WideForm& form : kWideForms) {
        if (text.substr(i, form.wide.size()) == form.wide) {
          found = &form;
          break;
        }
      }
    }
    if (found != nullptr) {
      out += found->ascii;
      i += found->wide.size();
    } else {
      // Bytes that match no form are copied one at a time, so an unlisted multi-byte character
      // passes through intact over several steps.
      out += text[i];
      ++i;
    }
  }
  return out;
}

}  // namespace numora
