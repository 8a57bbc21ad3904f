#pragma once

// UTF-8 text to and from the UTF-16 that every wide-character Windows API takes. Windows builds
// only: the program keeps all text, file names included, in UTF-8 and converts at the API.

#include <windows.h>

#include <string>
#include <string_view>

#include "core/platform/utf8_text.h"

namespace numora {

// Appends a code point as UTF-16: one unit, or a surrogate pair above U+FFFF.
inline void AppendUtf16(std::wstring& wide, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    wide += static_cast<wchar_t>(0xD800 + (cp >> 10));
    wide += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
  } else {
    wide += static_cast<wchar_t>(cp);
  }
}

// Decoded by the program's one UTF-8 rule (DecodeUtf8At): a byte that is not UTF-8 becomes U+FFFD.
inline std::wstring WideFromUtf8(std::string_view utf8) {
  std::wstring wide;
  wide.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Char c = DecodeUtf8At(utf8, i);
    AppendUtf16(wide, c.codePoint);
    i += c.length;
  }
  return wide;
}

inline std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) {
    return {};
  }
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                        nullptr, nullptr);
  }
  return utf8;
}

}  // namespace numora
