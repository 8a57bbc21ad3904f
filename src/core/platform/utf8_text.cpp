#include "core/platform/utf8_text.h"

namespace numora {

namespace {

bool ContinuesSequence(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

size_t CharCount(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) {
    if (!ContinuesSequence(c)) {
      ++n;
    }
  }
  return n;
}

size_t CharOffset(std::string_view utf8, size_t n) {
  size_t i = 0;
  while (i < utf8.size() && n > 0) {
    ++i;
    while (i < utf8.size() && ContinuesSequence(utf8[i])) {
      ++i;
    }
    --n;
  }
  return i;
}

std::string LeftChars(std::string_view utf8, size_t n) {
  return std::string(utf8.substr(0, CharOffset(utf8, n)));
}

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
  return MidChars(utf8, count - n);
}

std::string TrimSpaces(std::string_view text) {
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

std::string AlignRight(std::string_view text, size_t width) {
  std::string padded(width, ' ');
  padded += text;
  return RightChars(padded, width);
}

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
  const auto lead = static_cast<unsigned char>(utf8[i]);
  bytes = 1;
  while (i + bytes < utf8.size() && ContinuesSequence(utf8[i + bytes])) {
    ++bytes;
  }
  if (lead < 0x80) {
    return 1;
  }
  // Half-width katakana and their marks, U+FF61 to U+FF9F: EF BD A1 to EF BE 9F.
  if (bytes == 3 && lead == 0xEF) {
    const auto second = static_cast<unsigned char>(utf8[i + 1]);
    const auto third = static_cast<unsigned char>(utf8[i + 2]);
    if ((second == 0xBD && third >= 0xA1) || (second == 0xBE && third <= 0x9F)) {
      return 1;
    }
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
  auto byte = [&](size_t i) { return i < utf8.size() ? static_cast<unsigned char>(utf8[i]) : 0; };
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = byte(i);
    size_t control = 0;  // bytes of a control character starting at i
    if (c < 0x20 || c == 0x7F) {
      control = 1;
    } else if (c == 0xC2 && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F) {
      control = 2;  // U+0080–U+009F
    } else if (c == 0xE2) {
      const unsigned char b1 = byte(i + 1);
      const unsigned char b2 = byte(i + 2);
      const bool marks = b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE));
      const bool isolates = b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9;
      control = marks || isolates ? 3 : 0;
    }
    if (control > 0) {
      out += kReplacement;
      i += control;
    } else {
      out += static_cast<char>(c);
      ++i;
    }
  }
  return out;
}

}  // namespace numora
