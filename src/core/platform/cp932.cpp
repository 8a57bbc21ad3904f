#include "core/platform/cp932.h"

#include <algorithm>
#include <vector>

#include "core/platform/cp932_decode.h"
#include "core/platform/utf8_text.h"

namespace numora {

namespace {

// True when the text is valid UTF-8 with at least one character beyond ASCII.
bool LooksLikeUtf8(std::string_view s) {
  bool beyondAscii = false;
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = DecodeUtf8At(s, i);
    if (!c.valid) {
      return false;
    }
    beyondAscii = true;
    i += c.length;
  }
  return beyondAscii;
}

// UTF-8 with every byte that is not UTF-8 replaced by U+FFFD.
std::string CleanUtf8(std::string_view s, std::vector<size_t>& invalidOffsets) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const Utf8Char c = DecodeUtf8At(s, i);
    if (!c.valid) {
      invalidOffsets.push_back(i);
      out += "\xEF\xBF\xBD";
    } else {
      out.append(s, i, c.length);
    }
    i += c.length;
  }
  return out;
}

// The 1-based lines of sorted byte offsets (a line ends at LF, at CR LF or at a lone CR), each
// line once.
void ListLines(std::string_view s, const std::vector<size_t>& offsets, DecodedText& text) {
  int line = 1;
  size_t pos = 0;
  int lastListed = 0;
  for (const size_t at : offsets) {
    for (; pos < at && pos < s.size(); ++pos) {
      if (s[pos] == '\n' || (s[pos] == '\r' && (pos + 1 >= s.size() || s[pos + 1] != '\n'))) {
        ++line;
      }
    }
    if (line == lastListed) {
      continue;
    }
    lastListed = line;
    ++text.invalidLineCount;
    if (text.invalidLines.size() < DecodedText::kMaxListedLines) {
      text.invalidLines.push_back(line);
    }
  }
}

}  // namespace

DecodedText DecodeTextFile(std::string_view bytes) {
  DecodedText text;
  const size_t mark = bytes.find('\x1A');
  if (mark != std::string_view::npos) {
    bytes = bytes.substr(0, mark);
    text.endMarkCut = true;
  }
  std::vector<size_t> invalid;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text.encoding = TextEncoding::Utf8WithBom;
    bytes.remove_prefix(3);
    text.utf8 = CleanUtf8(bytes, invalid);
  } else if (LooksLikeUtf8(bytes)) {
    text.encoding = TextEncoding::Utf8;
    text.utf8 = std::string(bytes);
  } else {
    text.encoding = TextEncoding::Cp932;
    text.utf8 = DecodeCp932(bytes, &invalid);
  }
  // The decoders find invalid bytes front to back, so the offsets come in order already.
  if (!std::is_sorted(invalid.begin(), invalid.end())) {
    std::sort(invalid.begin(), invalid.end());
  }
  ListLines(bytes, invalid, text);
  return text;
}

}  // namespace numora
