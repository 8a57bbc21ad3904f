#pragma once

// UTF-8 text measured, cut, trimmed and padded by characters (code points), as the program's
// fixed-width lines and fields count them. A byte that continues a sequence never starts a
// character, so a cut never splits one.

#include <string>
#include <string_view>

namespace numora {

// The ideographic space "　" (U+3000) that pads and separates Japanese names.
inline constexpr std::string_view kWideSpace = "\u3000";

// Number of characters of a UTF-8 text.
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
// file gets too: C0 controls (tab, line breaks, escape …), DEL, C1 controls and the invisible
// marks that reorder the text around them (U+200E/F, U+202A–U+202E, U+2066–U+2069). Text read
// from a hand-edited file goes through it before it is shown in a window or written to a terminal,
// where an escape sequence would act instead of being seen.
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

}  // namespace numora
