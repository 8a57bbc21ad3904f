#pragma once

// UTF-8 text decoded, measured, cut, trimmed and padded by characters (code points), as the
// program's fixed-width lines and fields count them, and the full-width forms typed into numbers.
// Every part of the program that steps through UTF-8 (the codec, the sorted lists, these helpers)
// does so with DecodeUtf8At, so a byte that is not UTF-8 means the same everywhere.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace numora {

// The ideographic space "　" (U+3000) that pads and separates Japanese names.
inline constexpr std::string_view kWideSpace = "\u3000";

// One character of a UTF-8 text: its code point and how many bytes it takes.
struct Utf8Char {
  char32_t codePoint = 0;
  uint8_t length = 1;  // 1 to 4
  bool valid = true;   // false: a byte that begins no well-formed sequence, read as U+FFFD
};

// The character that begins at byte offset at (below the text's size). The rule for bytes that
// are not UTF-8, one for the whole program: a well-formed sequence (in its shortest form, no
// surrogate, at most U+10FFFF, every continuation byte in place) is one character; any other byte
// is a character of its own, read as U+FFFD "�", and the next character begins right after it. So
// each bad byte is one "�" wherever text is decoded, counted, cut, sorted or converted, and a cut
// sequence never swallows the bytes after it.
inline Utf8Char DecodeUtf8At(std::string_view utf8, size_t at) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  constexpr Utf8Char kBadByte{0xFFFD, 1, false};
  uint8_t length = 0;
  char32_t cp = 0;
  // The second byte's range: narrower after E0, ED, F0 and F4, which is what keeps out the
  // overlong forms, the surrogates and the code points above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0FU;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07U;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  } else {
    return kBadByte;
  }
  if (utf8.size() - at < length) {
    return kBadByte;
  }
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(utf8[at + k]);
    if (b < low || b > high) {
      return kBadByte;
    }
    cp = (cp << 6) | (b & 0x3FU);
    low = 0x80;
    high = 0xBF;
  }
  return {cp, length, true};
}

// The other way: writes a code point (at most U+10FFFF) as UTF-8 into out, which has room for four
// bytes, and returns how many bytes it took. Every writer of UTF-8 from code points uses it.
inline size_t EncodeUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// Appends a code point to a UTF-8 text.
inline void AppendUtf8(char32_t cp, std::string& out) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(cp, bytes));
}

// Number of characters of a UTF-8 text (a byte that is not UTF-8 counts as one, as its "�" shows).
size_t CharCount(std::string_view utf8);
// Byte offset of the character with 0-based index n (the text's size when n is past the end).
size_t CharOffset(std::string_view utf8, size_t n);

// The first n characters, n characters from start0 (0-based; to the end by default), and the
// last n characters. Asking for more than there is gives what there is.
std::string LeftChars(std::string_view utf8, size_t n);
std::string MidChars(std::string_view utf8, size_t start0, size_t n = std::string_view::npos);
std::string RightChars(std::string_view utf8, size_t n);

// The text without half-width spaces at both ends, or at its end only.
std::string TrimSpaces(std::string_view text);
std::string TrimTrailingSpaces(std::string_view text);
// The text without half-width spaces and tabs at both ends.
std::string_view TrimBlanks(std::string_view text);
// The text without half-width spaces, tabs and ideographic spaces at both ends, as a Japanese
// input method may leave them around what was typed.
std::string TrimWideBlanks(std::string_view text);

// The text with every control character replaced by U+FFFD "�", the mark an unreadable byte of a
// file gets too (bytes that are not UTF-8 are left as they are): C0 controls (tab, line breaks,
// escape …), DEL, C1 controls and the invisible marks that reorder the text around them (U+200E/F,
// U+202A–U+202E, U+2066–U+2069). Text read from a hand-edited file goes through it before it is
// shown in a window or written to a terminal, where an escape sequence would act instead of being
// seen.
std::string WithoutControlCharacters(std::string_view utf8);

// Right-aligned in width characters: the text with half-width spaces in front, or its last width
// characters when it is longer.
std::string AlignRight(std::string_view text, size_t width);
// Left-aligned in width characters: the text followed by as many fill pieces (one character
// each) as it falls short, or its first width characters when it is longer.
std::string FitChars(std::string_view text, size_t width, std::string_view fill = " ");

// Columns of a fixed-pitch Japanese font: the half-width cells a text takes, one for ASCII and
// half-width katakana, two for any other character (as the lists draw their lines).
size_t CellWidth(std::string_view utf8);
// The text in exactly `cells` cells: cut after the last whole character that fits, then filled
// with ideographic spaces (and one half-width space for an odd cell).
std::string FitCells(std::string_view utf8, size_t cells);

// A number as typed with a Japanese input method, in ASCII: the full-width digits, signs and points
// ("５５", "－", "−", "ー", "‐", "＋", "．", "。", "｡") become their ASCII forms, one character for
// one, so that a caret position stays valid; every other character is kept. The one table of such
// forms: the standards editor, the results browser's find and correction fields and the roster
// import read the same typing as the same number.
std::string AsciiNumberInput(std::string_view text);

}  // namespace numora
