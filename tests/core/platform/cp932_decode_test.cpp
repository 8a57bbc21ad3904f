// The CP932 decoder against a plain conversion through the converter, one callback per invalid
// sequence: the decoder converts runs of bytes that stand alone without the converter, and must
// give byte for byte the same text and the same invalid offsets (which name the lines of the
// messages about invalid bytes) on every input.

#include "core/platform/cp932_decode.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/utf8_text.h"

namespace numora {
namespace {

struct Decoded {
  std::string utf8;
  std::vector<size_t> offsets;
  bool operator==(const Decoded&) const = default;
};

// Shown on a failure: the start of the text and of the offsets.
void PrintTo(const Decoded& d, std::ostream* os) {
  *os << ::testing::PrintToString(d.utf8.substr(0, 60)) << " (" << d.utf8.size()
      << " bytes), offsets";
  for (size_t i = 0; i < d.offsets.size() && i < 12; ++i) {
    *os << ' ' << d.offsets[i];
  }
  *os << " (" << d.offsets.size() << ")";
}

// The reference: the whole text through the converter, every invalid sequence through the
// callback, offsets thinned to the first per line exactly as the decoder promises.
struct Reference {
  const char* base = nullptr;
  std::vector<size_t> offsets;
  size_t searched = 0;
};

bool LineBreakBetween(const char* from, const char* to) {
  return std::any_of(from, to, [](char c) { return c == '\n' || c == '\r'; });
}

void OnReferenceInvalid(const void* context, UConverterToUnicodeArgs* args, const char*,
                        int32_t length, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason > UCNV_IRREGULAR) {
    return;
  }
  auto* ref = static_cast<Reference*>(const_cast<void*>(context));
  const ptrdiff_t at = args->source - ref->base - length;
  const size_t offset = at < 0 ? 0 : static_cast<size_t>(at);
  if (ref->offsets.empty() || offset < ref->searched ||
      LineBreakBetween(ref->base + ref->searched, ref->base + offset)) {
    ref->offsets.push_back(offset);
  }
  ref->searched = std::max(ref->searched, offset);
  *err = U_ZERO_ERROR;
  static const UChar kReplacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, err);
}

Decoded ReferenceDecode(std::string_view cp932) {
  Decoded d;
  if (cp932.empty()) {
    return d;
  }
  UErrorCode status = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("windows-31j", &status);
  Reference ref;
  ref.base = cp932.data();
  ucnv_setToUCallBack(cnv, OnReferenceInvalid, &ref, nullptr, nullptr, &status);
  std::u16string u16(cp932.size() + 1, u'\0');
  UChar* target = u16.data();
  const char* source = cp932.data();
  ucnv_toUnicode(cnv, &target, u16.data() + u16.size(), &source, source + cp932.size(), nullptr,
                 /*flush=*/1, &status);
  EXPECT_TRUE(U_SUCCESS(status));
  u16.resize(static_cast<size_t>(target - u16.data()));
  ucnv_close(cnv);
  for (size_t i = 0; i < u16.size(); ++i) {
    char32_t cp = u16[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < u16.size() && u16[i + 1] >= 0xDC00 &&
        u16[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (u16[++i] - 0xDC00);
    }
    AppendUtf8(cp, d.utf8);
  }
  d.offsets = std::move(ref.offsets);
  return d;
}

Decoded Decode(std::string_view cp932) {
  Decoded d;
  d.utf8 = DecodeCp932(cp932, &d.offsets);
  return d;
}

// Bytes that make the hard cases: line breaks, first bytes of two-byte characters at both ends of
// their ranges, second bytes valid and not, bytes invalid on their own (0x80, 0xA0, 0xFD–0xFF),
// half-width katakana (valid alone and as second bytes), the control bytes the converter maps
// elsewhere, and whole characters, unassigned ones included.
const std::vector<std::string>& Pieces() {
  static const std::vector<std::string> pieces = {
      "a",
      "1",
      ",",
      " ",
      "\r",
      "\n",
      "\r\n",
      "\x81",
      "\x9F",
      "\xE0",
      "\xEF",
      "\xFC",
      "\x40",
      "\x7E",
      "\x7F",
      "\x80",
      "\xA0",
      "\xFD",
      "\xFE",
      "\xFF",
      "\xA1",
      "\xDF",
      std::string(1, '\0'),
      "\x1C",
      "\x5C",
      "\x88\x9F",
      "\x87\x40",
      "\xFA\xB1",
      "\x85\x40",
      "\xEB\x40",
      "\xF0\x40",
      "\x81\xFD",
      "\x81\x7F",
      "\x81\xFF",
      "\x81\xA0",
      "\x82\xA0",
      "\x81\x80",
      "\xFC\xFC",
      "\xFF\xFE\r\n",
  };
  return pieces;
}

std::string RandomText(std::mt19937& rng, size_t pieces, int invalidWeight) {
  const std::vector<std::string>& all = Pieces();
  std::uniform_int_distribution<size_t> anyPiece(0, all.size() - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> invalidByte(0, 4);
  static constexpr std::array<char, 5> kInvalid = {'\x80', '\xA0', '\xFD', '\xFE', '\xFF'};
  std::string s;
  for (size_t i = 0; i < pieces; ++i) {
    if (percent(rng) < invalidWeight) {
      s += kInvalid[static_cast<size_t>(invalidByte(rng))];
    } else {
      s += all[anyPiece(rng)];
    }
  }
  return s;
}

TEST(Cp932Decode, SameTextAndOffsetsAsTheConverterOnRandomInput) {
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<size_t> shortLength(0, 40);
  // Short texts of every mixture, from no invalid bytes to nothing else.
  for (int round = 0; round < 6000; ++round) {
    const std::string bytes = RandomText(rng, shortLength(rng), (round % 11) * 10);
    ASSERT_EQ(Decode(bytes), ReferenceDecode(bytes)) << ::testing::PrintToString(bytes);
  }
  // Long texts: runs of invalid bytes longer than the output buffers, invalid bytes among every
  // few characters (the converter is then not stopped for a while), and piece boundaries of the
  // converter's output.
  for (int round = 0; round < 60; ++round) {
    std::string bytes;
    for (int part = 0; part < 8; ++part) {
      bytes += RandomText(rng, 1 + rng() % 6000, static_cast<int>(rng() % 101));
    }
    ASSERT_EQ(Decode(bytes), ReferenceDecode(bytes)) << "round " << round;
  }
}

TEST(Cp932Decode, SameTextAndOffsetsAsTheConverterOnCraftedInput) {
  auto repeat = [](std::string_view unit, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) {
      s += unit;
    }
    return s;
  };
  const std::vector<std::string> cases = {
      "\xFF",
      "\x81",
      "a\x81",
      "\xFF\x81",
      "\x81\xFF",
      "\x81\r\n\xFF",
      "\x81\n\x81\n",
      "\xFF\x81\x40\xFF",
      "\xFF\xFF\x81\x81\x81\xFF",
      "\x88\x9F\xFF\x88\x9F\xFE\xFD\x80\xA0\xA1\x81",
      repeat("\xFF\xFE\r\n", 50000),
      repeat("\xFF\xFE\r\n", 50000) + "\x81",
      repeat("\xFF", 70000) + repeat("\x88\x9F", 20000) + repeat("\xFE", 70000),
      repeat("\xFF\x81\x40", 30000),
      repeat("\xFF\x81", 30000),
      repeat("\x81\xFF", 30000),
      repeat("\xA0\x81\xA0", 30000),
      repeat("12,\xFF,0,\x8E\x52\x93\x63\r\n", 5000),
      repeat("\x85\x40\r\n", 20000) + repeat("\xFD", 100),
  };
  for (const std::string& bytes : cases) {
    ASSERT_EQ(Decode(bytes), ReferenceDecode(bytes))
        << ::testing::PrintToString(bytes.substr(0, 40)) << " (" << bytes.size() << " bytes)";
  }
}

}  // namespace
}  // namespace numora
