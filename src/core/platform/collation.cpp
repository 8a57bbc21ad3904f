#include "core/platform/collation.h"

#include <algorithm>
#include <cstdint>

#include "core/platform/utf8_text.h"

namespace numora {

namespace {

// The next code point of a UTF-8 text; a byte that is not UTF-8 sorts as the "�" it shows as.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const Utf8Char c = DecodeUtf8At(s, i);
  i += c.length;
  return c.codePoint;
}

// Appends the UTF-16 code units of cp, as sort keys: "-" is given the key just after "9".
int Units(char32_t cp, uint32_t out[2]) {
  if (cp == U'-') {
    out[0] = static_cast<uint32_t>(u'9') * 2 + 1;
    return 1;
  }
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out[0] = (0xD800 + (cp >> 10)) * 2;
    out[1] = (0xDC00 + (cp & 0x3FF)) * 2;
    return 2;
  }
  out[0] = static_cast<uint32_t>(cp) * 2;
  return 1;
}

// Whether the byte at i continues a character (a text's end continues none).
bool ContinuesAt(std::string_view s, size_t i) {
  return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0U) == 0x80U;
}

}  // namespace

bool ListLineLess(std::string_view a, std::string_view b) {
  // Lines of one list share long beginnings. Equal bytes up to a byte that begins a character in
  // both texts (or ends one) are read as the same characters, whatever they are: decoding looks
  // at no byte past such a byte. So the comparison starts at the character where they differ.
  size_t start =
      static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
  while (start > 0 && (ContinuesAt(a, start) || ContinuesAt(b, start))) {
    --start;
  }
  if (start < a.size() && start < b.size() && a[start] != b[start] &&
      static_cast<unsigned char>(a[start]) < 0x80 && static_cast<unsigned char>(b[start]) < 0x80) {
    uint32_t ua[2], ub[2];
    Units(static_cast<unsigned char>(a[start]), ua);
    Units(static_cast<unsigned char>(b[start]), ub);
    return ua[0] < ub[0];
  }
  size_t i = start, j = start;
  uint32_t ua[2], ub[2];
  int na = 0, nb = 0, pa = 0, pb = 0;
  while (true) {
    if (pa == na) {
      if (i >= a.size()) {
        break;
      }
      na = Units(NextCodePoint(a, i), ua);
      pa = 0;
    }
    if (pb == nb) {
      if (j >= b.size()) {
        return false;
      }
      nb = Units(NextCodePoint(b, j), ub);
      pb = 0;
    }
    if (ua[pa] != ub[pb]) {
      return ua[pa] < ub[pb];
    }
    ++pa, ++pb;
  }
  // a is exhausted: it is less when b still has units left.
  return pb < nb || j < b.size();
}

}  // namespace numora
