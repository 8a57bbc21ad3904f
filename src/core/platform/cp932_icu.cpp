#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/platform/cp932.h"
#include "core/platform/cp932_decode.h"
#include "core/platform/utf8_text.h"

namespace numora {

namespace {

// How a byte converts when it stands at the start of a character and is not the first byte of a
// two-byte character: the conversion leaves the converter at the start of the next character
// whatever came before, so such bytes can be converted here without the converter.
struct SingleByte {
  enum Kind : unsigned char {
    kLeftToConverter,  // a first byte of a two-byte character, or not learnt
    kMapped,           // one character, utf8[0..length)
    kUnmapped,         // an invalid byte: U+FFFD
  };
  Kind kind = kLeftToConverter;
  unsigned char length = 0;
  std::array<char, 4> utf8{};  // copied whole; the bytes past length are overwritten next
};
using SingleBytes = std::array<SingleByte, 256>;

// One converter for the whole program; ICU converters are not thread-safe, so calls are serialised.
struct Converter {
  UConverter* cnv = nullptr;
  std::mutex mutex;
  SingleBytes singles{};
  Converter() {
    UErrorCode status = U_ZERO_ERROR;
    cnv = ucnv_open("windows-31j", &status);
    if (U_FAILURE(status)) {
      cnv = nullptr;
      return;
    }
    LearnSingleBytes();
  }
  ~Converter() {
    if (cnv != nullptr) {
      ucnv_close(cnv);
    }
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

 private:
  void LearnSingleBytes();
};

Converter& Cp932() {
  static Converter c;
  return c;
}

// Appends n UTF-16 units as UTF-8: a surrogate pair as one character, a lone surrogate as its
// own three bytes.
void AppendUtf16AsUtf8(const UChar* s, size_t n, std::string& out) {
  char buf[4 * 1024];
  size_t used = 0;
  for (size_t i = 0; i < n; ++i) {
    if (used > sizeof buf - 4) {
      out.append(buf, used);
      used = 0;
    }
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    used += EncodeUtf8(cp, buf + used);
  }
  out.append(buf, used);
}

// Decodes UTF-8 into code points; a byte that is not UTF-8 is U+FFFD, which CP932 lacks.
std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> cps;
  cps.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const Utf8Char c = DecodeUtf8At(s, i);
    cps.push_back(c.codePoint);
    i += c.length;
  }
  return cps;
}

// Collects the source offsets of byte sequences the converter could not map, and puts U+FFFD in
// their place. Of several on one line only the first is kept, as the line is what is reported: a
// further offset is kept only when a line break byte lies between it and the last one kept. That
// keeps a file with invalid bytes everywhere from collecting an offset per byte.
//
// A run of invalid bytes costs the converter a callback per byte. So when an invalid byte stands
// alone at the start of a character (stopAllowedFrom permitting), the callback stops the
// conversion there instead, and the bytes that follow are converted here (ConvertSingleBytes) up
// to the next first byte of a two-byte character; the converter then goes on from that byte.
struct InvalidBytes {
  const char* base = nullptr;
  const SingleBytes* singles = nullptr;
  std::vector<size_t> offsets;
  size_t searched = 0;         // no line break from the last kept offset up to here
  size_t stopAllowedFrom = 0;  // the converter is stopped only at or after this offset
  bool stopped = false;        // the converter stopped after the invalid byte at offsets' last

  void Note(size_t offset) {
    if (offsets.empty() || offset < searched || LineBreakBetween(base + searched, base + offset)) {
      offsets.push_back(offset);
    }
    searched = std::max(searched, offset);
  }

  static bool LineBreakBetween(const char* from, const char* to) {
    for (; from < to; ++from) {
      if (*from == '\n' || *from == '\r') {
        return true;
      }
    }
    return false;
  }
};

void OnInvalidCp932(const void* context, UConverterToUnicodeArgs* args, const char* codeUnits,
                    int32_t length, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) {
    return;  // reset, close or clone: nothing to replace
  }
  auto* sink = static_cast<InvalidBytes*>(const_cast<void*>(context));
  const ptrdiff_t at = args->source - sink->base - length;
  const size_t offset = at < 0 ? 0 : static_cast<size_t>(at);
  sink->Note(offset);
  if (length == 1 && offset >= sink->stopAllowedFrom &&
      (*sink->singles)[static_cast<unsigned char>(codeUnits[0])].kind == SingleByte::kUnmapped) {
    // The error stays set, so the conversion ends just after this byte.
    sink->stopped = true;
    return;
  }
  *err = U_ZERO_ERROR;
  static const UChar kReplacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, err);
}

// While learning single bytes: counts the callbacks and writes U+FFFD.
void OnProbe(const void* context, UConverterToUnicodeArgs* args, const char* /*codeUnits*/,
             int32_t length, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) {
    return;
  }
  auto* calls = static_cast<int*>(const_cast<void*>(context));
  *calls += length == 1 ? 1 : 2;  // anything but one one-byte sequence counts as two
  *err = U_ZERO_ERROR;
  static const UChar kReplacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, err);
}

// Asks the converter what each byte that cannot begin a two-byte character becomes on its own.
// Only bytes that give exactly one character, or one U+FFFD through one callback, are converted
// without it later; the rest stay with the converter. A converter whose characters may be longer
// than two bytes is left to do everything: only with two bytes at most does every such byte end a
// character wherever it stands.
void Converter::LearnSingleBytes() {
  if (ucnv_getMaxCharSize(cnv) != 2) {
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::array<UBool, 256> starters{};
  ucnv_getStarters(cnv, starters.data(), &status);
  if (U_FAILURE(status)) {
    return;
  }
  int calls = 0;
  ucnv_setToUCallBack(cnv, OnProbe, &calls, nullptr, nullptr, &status);
  for (int b = 0; b < 256 && U_SUCCESS(status); ++b) {
    if (starters[static_cast<size_t>(b)] != 0) {
      continue;
    }
    const char in = static_cast<char>(b);
    const char* source = &in;
    std::array<UChar, 4> out{};
    UChar* target = out.data();
    calls = 0;
    ucnv_reset(cnv);
    ucnv_toUnicode(cnv, &target, out.data() + out.size(), &source, &in + 1, nullptr,
                   /*flush=*/1, &status);
    const UChar u = out[0];
    if (U_FAILURE(status) || target != out.data() + 1 || (u >= 0xD800 && u < 0xE000)) {
      continue;
    }
    SingleByte& single = singles[static_cast<size_t>(b)];
    if (calls == 1 && u == 0xFFFD) {
      single.kind = SingleByte::kUnmapped;
    } else if (calls == 0) {
      single.kind = SingleByte::kMapped;
    } else {
      continue;
    }
    std::string utf8;
    AppendUtf16AsUtf8(&u, 1, utf8);
    single.length = static_cast<unsigned char>(utf8.size());
    std::copy(utf8.begin(), utf8.end(), single.utf8.begin());
  }
  ucnv_reset(cnv);
  UErrorCode restore = U_ZERO_ERROR;
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &restore);
}

// Converts text from its current position with the converter until it ends or the converter is
// stopped after an invalid byte (sink.stopped); false when the converter failed.
bool ConvertWithIcu(UConverter* cnv, const char*& source, const char* sourceLimit,
                    InvalidBytes& sink, std::string& out) {
  UErrorCode status = U_ZERO_ERROR;
  std::array<UChar, 16384> chunk{};
  size_t carried = 0;  // a high surrogate whose low half comes with the next piece
  sink.stopped = false;
  for (;;) {
    UChar* target = chunk.data() + carried;
    ucnv_toUnicode(cnv, &target, chunk.data() + chunk.size(), &source, sourceLimit, nullptr,
                   /*flush=*/1, &status);
    const bool more = status == U_BUFFER_OVERFLOW_ERROR;
    const auto n = static_cast<size_t>(target - chunk.data());
    if (sink.stopped) {
      AppendUtf16AsUtf8(chunk.data(), n, out);
      out += "\xEF\xBF\xBD";
      ucnv_reset(cnv);
      return true;
    }
    if (more) {
      status = U_ZERO_ERROR;
    } else if (U_FAILURE(status)) {
      return false;
    }
    carried = more && n > 0 && chunk[n - 1] >= 0xD800 && chunk[n - 1] < 0xDC00 ? 1 : 0;
    AppendUtf16AsUtf8(chunk.data(), n - carried, out);
    if (carried != 0) {
      chunk[0] = chunk[n - 1];
    }
    if (!more) {
      return true;
    }
  }
}

// Converts the bytes from source that stand alone, as the converter would, up to the first byte
// that begins a two-byte character or is left to the converter; returns how many it converted.
size_t ConvertSingleBytes(const SingleBytes& singles, const char*& source, const char* sourceLimit,
                          InvalidBytes& sink, std::string& out) {
  const char* const from = source;
  char buf[4 * 1024];
  size_t used = 0;
  for (; source < sourceLimit; ++source) {
    const SingleByte& single = singles[static_cast<unsigned char>(*source)];
    if (single.kind == SingleByte::kLeftToConverter) {
      break;
    }
    if (used > sizeof buf - single.utf8.size()) {
      out.append(buf, used);
      used = 0;
    }
    if (single.kind == SingleByte::kUnmapped) {
      sink.Note(static_cast<size_t>(source - sink.base));
    }
    std::memcpy(buf + used, single.utf8.data(), single.utf8.size());
    used += single.length;
  }
  out.append(buf, used);
  return static_cast<size_t>(source - from);
}

}  // namespace

// CP932 to UTF-8 with every invalid sequence replaced by U+FFFD; offsets of those sequences go to
// invalidOffsets when given. The text is converted through a UTF-16 buffer of fixed size, so a
// large file needs no UTF-16 copy of its own size.
std::string DecodeCp932(std::string_view cp932, std::vector<size_t>* invalidOffsets) {
  if (cp932.empty()) {
    return {};
  }
  Converter& c = Cp932();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.cnv == nullptr) {
    return std::string(cp932);
  }
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(c.cnv);
  InvalidBytes sink;
  sink.base = cp932.data();
  sink.singles = &c.singles;
  UConverterToUCallback oldAction = nullptr;
  const void* oldContext = nullptr;
  ucnv_setToUCallBack(c.cnv, OnInvalidCp932, &sink, &oldAction, &oldContext, &status);
  std::string out;
  out.reserve(cp932.size() + cp932.size() / 2);
  const char* source = cp932.data();
  const char* const sourceLimit = source + cp932.size();
  bool ok = U_SUCCESS(status);
  while (ok && source < sourceLimit) {
    ok = ConvertWithIcu(c.cnv, source, sourceLimit, sink, out);
    if (!ok || !sink.stopped) {
      break;
    }
    // Invalid bytes come in runs or one at a time. After a short run of bytes converted here the
    // converter is not stopped again for a while, so that text with an invalid byte among every
    // few characters does not restart the converter over and over.
    constexpr size_t kShortRun = 64;
    constexpr size_t kNoStopAfterShortRun = 4096;
    // A run of invalid bytes grows the text by three bytes each. No byte gives more than three
    // bytes of UTF-8, so room for the rest of the text at that rate is reserved once, early,
    // instead of the text being moved as it grows; pages never written cost no memory.
    const auto remaining = static_cast<size_t>(sourceLimit - source);
    if (out.capacity() - out.size() < 3 * remaining) {
      out.reserve(out.size() + 3 * remaining);
    }
    if (ConvertSingleBytes(c.singles, source, sourceLimit, sink, out) < kShortRun) {
      sink.stopAllowedFrom = static_cast<size_t>(source - sink.base) + kNoStopAfterShortRun;
    }
  }
  UErrorCode restore = U_ZERO_ERROR;
  ucnv_setToUCallBack(c.cnv, oldAction, oldContext, nullptr, nullptr, &restore);
  if (!ok) {
    return {};
  }
  if (invalidOffsets != nullptr) {
    *invalidOffsets = std::move(sink.offsets);
  }
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  return DecodeCp932(cp932, nullptr);
}

std::string Utf8ToCp932(std::string_view utf8, bool* ok) {
  if (ok != nullptr) {
    *ok = true;
  }
  if (utf8.empty()) {
    return {};
  }
  std::u16string u16;
  for (char32_t cp : CodePoints(utf8)) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      u16 += static_cast<char16_t>(0xD800 + (cp >> 10));
      u16 += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      u16 += static_cast<char16_t>(cp);
    }
  }
  Converter& c = Cp932();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.cnv == nullptr) {
    return std::string(utf8);
  }
  std::string out;
  out.reserve(u16.size() * 2);
  // Convert one code point at a time so that a character CP932 cannot hold becomes "?".
  for (size_t i = 0; i < u16.size(); ++i) {
    size_t len = (u16[i] >= 0xD800 && u16[i] < 0xDC00 && i + 1 < u16.size()) ? 2 : 1;
    char buf[8];
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(c.cnv);
    ucnv_setFromUCallBack(c.cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    int32_t n = ucnv_fromUChars(c.cnv, buf, sizeof buf, reinterpret_cast<const UChar*>(&u16[i]),
                                static_cast<int32_t>(len), &status);
    if (U_FAILURE(status) || n <= 0) {
      out += '?';
      if (ok != nullptr) {
        *ok = false;
      }
    } else {
      out.append(buf, static_cast<size_t>(n));
    }
    i += len - 1;
  }
  return out;
}

}  // namespace numora
