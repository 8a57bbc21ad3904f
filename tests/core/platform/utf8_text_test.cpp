// UTF-8 text decoded, counted, cut, trimmed and padded by characters: a multi-byte character is
// never split, asking for more characters than there are gives what there is, and a byte that is
// not UTF-8 is one "�" wherever text is stepped through.

#include "core/platform/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/collation.h"
#include "core/platform/cp932.h"

namespace numora {
namespace {

TEST(Utf8Text, CountsAndCutsByCharacters) {
  EXPECT_EQ(CharCount("山田　太郎ab"), 7u);
  EXPECT_EQ(CharCount(""), 0u);
  EXPECT_EQ(CharOffset("山田ab", 1), 3u);
  EXPECT_EQ(CharOffset("山田ab", 9), 8u);
  struct Case {
    std::string got;
    const char* expected;
  } cases[] = {
      {LeftChars("山田太郎", 2), "山田"}, {LeftChars("山田", 5), "山田"},
      {MidChars("12345山田", 5), "山田"}, {MidChars("ａ×ｂｃ", 1, 1), "×"},
      {MidChars("ab", 4, 2), ""},         {RightChars("　　山田", 3), "　山田"},
      {RightChars("ab", 5), "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.expected);
  }
}

// The code points a text decodes to, with a mark for each byte that is not UTF-8.
std::vector<char32_t> Decoded(std::string_view text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8At(text, i);
    out.push_back(c.valid ? c.codePoint : U'?');
    i += c.length;
  }
  return out;
}

TEST(Utf8Text, EveryByteThatIsNotUtf8IsOneCharacterOfItsOwn) {
  struct Case {
    std::string text;
    std::vector<char32_t> decoded;  // '?' for a byte that is not UTF-8
  } cases[] = {
      // Well-formed, at the edges of each length and of the ranges the second byte is held to.
      {"a\u00e9\u3042\U0001F600", {U'a', 0xE9, 0x3042, 0x1F600}},
      {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80", {0x800, 0xD7FF, 0xE000}},
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}},
      {"\xEF\xBF\xBD", {0xFFFD}},  // a replacement mark in the text is a character like any other
      // A stray continuation byte, a byte no sequence begins with.
      {"a\x80"
       "b\xFF",
       {U'a', U'?', U'b', U'?'}},
      // Overlong forms, surrogates and code points beyond U+10FFFF: one mark per byte.
      {"\xC0\x80\xC1\xBF", {U'?', U'?', U'?', U'?'}},
      {"\xE0\x80\xAF", {U'?', U'?', U'?'}},
      {"\xED\xA0\x80", {U'?', U'?', U'?'}},
      {"\xF4\x90\x80\x80\xF5\x80", {U'?', U'?', U'?', U'?', U'?', U'?'}},
      // A cut sequence never swallows what follows it, nor reads past the end.
      {"\xE3\x81"
       "a",
       {U'?', U'?', U'a'}},
      {"\xE3\x81\xE3\x81\x82", {U'?', U'?', 0x3042}},
      {"\xF0\x9F\x98", {U'?', U'?', U'?'}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decoded(c.text), c.decoded) << c.text;
    EXPECT_EQ(CharCount(c.text), c.decoded.size()) << c.text;
  }
}

TEST(Utf8Text, BadBytesMeanTheSameWhenCountedCutSortedConvertedAndRead) {
  // 佐, a stray byte, 藤, the first two bytes of あ: five characters.
  const std::string raw = "\u4F50\x80\u85E4\xE3\x81";
  const std::string shown = "\u4F50\uFFFD\u85E4\uFFFD\uFFFD";
  EXPECT_EQ(CharCount(raw), CharCount(shown));
  EXPECT_EQ(LeftChars(raw, 2), "\u4F50\x80");
  EXPECT_EQ(RightChars(raw, 2), "\xE3\x81");
  EXPECT_EQ(FitChars(raw, 6), raw + " ");
  // A bad byte sorts as the mark it is shown as.
  EXPECT_FALSE(ListLineLess(raw, shown));
  EXPECT_FALSE(ListLineLess(shown, raw));
  EXPECT_TRUE(ListLineLess(raw, "\u4F50\uFFFE"));
  // Read from a file saved as UTF-8, and written to CP932: a mark, or a "?", for each bad byte.
  const DecodedText read = DecodeTextFile("\xEF\xBB\xBF" + raw);
  EXPECT_EQ(read.utf8, shown);
  bool ok = true;
  EXPECT_EQ(Utf8ToCp932(raw, &ok), "\x8D\xB2?\x93\xA1??");
  EXPECT_FALSE(ok);
  // Shown with control characters marked: the bad bytes stay as they are.
  EXPECT_EQ(WithoutControlCharacters(raw + "\t"), raw + "\uFFFD");
}

TEST(Utf8Text, FullWidthNumberFormsBecomeAscii) {
  struct Case {
    const char* typed;
    const char* ascii;
  } cases[] = {
      {"０１２３４５６７８９", "0123456789"},
      {"－１", "-1"},
      {"−１", "-1"},
      {"ー１", "-1"},  // the long vowel mark the "-" key gives in kana input
      {"‐１", "-1"},
      {"＋１", "+1"},
      {"１．５", "1.5"},
      {"１。５", "1.5"},
      {"１｡５", "1.5"},
      {"　１２　", "　12　"},  // blanks are left to the caller
      {"五ｘ9", "五ｘ9"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsciiNumberInput(c.typed), c.ascii) << c.typed;
  }
}

TEST(Utf8Text, ControlCharactersAreShownAsReplacementMarks) {
  struct Case {
    std::string text;
    const char* shown;
  } cases[] = {
      {"山田\x1b[2J太郎", "山田\uFFFD[2J太郎"},  // a terminal escape that would clear the screen
      {"a\tb\rc\nd", "a\uFFFDb\uFFFDc\uFFFDd"},
      {std::string("x\0y", 3), "x\uFFFDy"},
      {"\x7f\u0085\u009b", "\uFFFD\uFFFD\uFFFD"},                        // DEL and C1 controls
      {"\u202e\u2066名前\u2069\u200f", "\uFFFD\uFFFD名前\uFFFD\uFFFD"},  // reordering marks
      {"佐藤　花子 ①Ⅱ髙﨑 -~ é\u00a0", "佐藤　花子 ①Ⅱ髙﨑 -~ é\u00a0"},  // all shown as they are
      {"\xE2", "\xE2"},  // a cut sequence is left alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutControlCharacters(c.text), c.shown) << c.text;
  }
}

TEST(Utf8Text, TrimsTheBlanksEachFieldAllows) {
  struct Case {
    std::string got;
    const char* expected;
  } cases[] = {
      // Half-width spaces only: a tab or an ideographic space is part of a name.
      {TrimSpaces("  山田 太郎  "), "山田 太郎"},
      {TrimSpaces("\t山田　"), "\t山田　"},
      {TrimSpaces("    "), ""},
      {TrimTrailingSpaces("  山田  "), "  山田"},
      {TrimTrailingSpaces("   "), ""},
      // Spaces and tabs, as number fields are read.
      {std::string(TrimBlanks(" \t12.5\t ")), "12.5"},
      {std::string(TrimBlanks("\t \t")), ""},
      // Any mix of half-width, tab and ideographic blanks, as typed with an input method.
      {TrimWideBlanks("　 \t小３ 　"), "小３"},
      {TrimWideBlanks("　a　b　"), "a　b"},
      {TrimWideBlanks("　　"), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(Utf8Text, AlignsAndFitsToAWidthInCharacters) {
  struct Case {
    std::string got;
    const char* expected;
  } cases[] = {
      {AlignRight("47秒", 5), "  47秒"},
      {AlignRight("123456", 4), "3456"},  // longer: its last characters
      {AlignRight("", 2), "  "},
      {FitChars("山田", 5, kWideSpace), "山田　　　"},
      {FitChars("あいうえおか", 5, kWideSpace), "あいうえお"},
      {FitChars("ab", 4), "ab  "},
      {FitChars("", 2, kWideSpace), "　　"},
      {FitChars("山田", 0), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.expected);
  }
}

// Cells of a fixed-pitch Japanese font: the lists' columns line up by them.
TEST(Utf8Text, MeasuresAndFitsInHalfWidthCells) {
  EXPECT_EQ(CellWidth("ab 1"), 4u);
  EXPECT_EQ(CellWidth("ﾚﾍﾞﾙ2"), 5u);  // half-width katakana and their marks take one cell
  EXPECT_EQ(CellWidth("山田　花子"), 10u);
  EXPECT_EQ(CellWidth("×①"), 4u);
  EXPECT_EQ(CellWidth(""), 0u);
  struct Case {
    const char* text;
    size_t cells;
    const char* expected;
  } cases[] = {
      {"山田太郎", 12, "山田太郎　　"},
      {"山田 太郎", 12, "山田 太郎　 "},  // an odd width ends with a half-width blank
      {"あいうえおかきく", 12, "あいうえおか"},
      {"ab山田", 5, "ab山 "},  // a character that would cross the edge is left out
      {"", 4, "　　"},
      {"ｱｲｳ", 4, "ｱｲｳ "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitCells(c.text, c.cells), c.expected) << c.text;
    EXPECT_EQ(CellWidth(FitCells(c.text, c.cells)), c.cells) << c.text;
  }
}

TEST(Utf8Text, EncodingAndDecodingAreOneAnothersInverseAtEveryLengthsEdges) {
  for (const char32_t cp : {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFD', U'\xFFFF',
                            U'\x10000', U'\x20BB7', U'\x10FFFF'}) {
    std::string text;
    AppendUtf8(cp, text);
    const Utf8Char back = DecodeUtf8At(text, 0);
    EXPECT_TRUE(back.valid) << static_cast<uint32_t>(cp);
    EXPECT_EQ(back.codePoint, cp);
    EXPECT_EQ(back.length, text.size());
  }
  std::string name;
  AppendUtf8(U'\x20BB7', name);
  AppendUtf8(U'田', name);
  EXPECT_EQ(name, "𠮷田");
}

}  // namespace
}  // namespace numora
