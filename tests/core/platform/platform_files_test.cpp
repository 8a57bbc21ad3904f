// What the platform layer must do alike on POSIX and Windows: folder paths of both styles, files
// in folders with Japanese names, replacing a file that is open and locked, the executable's
// folder, era dates across every era change, and CP932 bytes that are not CP932.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/platform/locked_file.h"
#include "core/platform/paths.h"
#include "core/platform/system_clock.h"
#include "core/platform/system_error.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

// Each case runs the same path through all four functions under one style. A UNC path's root is
// its server and share with a closing backslash. A bare root keeps its separator even when the
// closing separator is removed, and its last component is empty. Under the Windows style a forward
// slash also counts as a closing separator: "E:\\Data/" is left as it is when a separator is
// added, and loses the slash when one is removed.
TEST(Paths, FolderRulesOfBothStyles) {
  constexpr PathStyle W = PathStyle::Windows;
  constexpr PathStyle P = PathStyle::Posix;
  struct Case {
    PathStyle style;
    const char* path;
    const char* root;
    const char* withSeparator;
    const char* withoutSeparator;
    const char* last;
  } cases[] = {
      {W, "C:\\KT0042\\Build", "C:\\", "C:\\KT0042\\Build\\", "C:\\KT0042\\Build", "Build"},
      {W, "D:\\Root\\Apps\\Divisors\\", "D:\\", "D:\\Root\\Apps\\Divisors\\",
       "D:\\Root\\Apps\\Divisors", "Divisors"},
      {W, "E:\\Data/", "E:\\", "E:\\Data/", "E:\\Data", "Data"},
      {W, "\\\\server\\share\\学校\\ヌモラ", "\\\\server\\share\\",
       "\\\\server\\share\\学校\\ヌモラ\\", "\\\\server\\share\\学校\\ヌモラ", "ヌモラ"},
      {W, "\\\\server\\share", "\\\\server\\share\\", "\\\\server\\share\\", "\\\\server\\share",
       "share"},
      {W, "C:\\", "C:\\", "C:\\", "C:\\", ""},
      {P, "/home/KT0042/build/", "/", "/home/KT0042/build/", "/home/KT0042/build", "build"},
      {P, "/srv/共有/numora", "/", "/srv/共有/numora/", "/srv/共有/numora", "numora"},
      {P, "/", "/", "/", "/", ""},
  };
  // SCOPED_TRACE tags every failing expectation in this pass with the path, since the four checks
  // share one input.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(RootOf(c.path, c.style), c.root);
    EXPECT_EQ(WithClosingSeparator(c.path, c.style), c.withSeparator);
    EXPECT_EQ(WithoutClosingSeparator(c.path, c.style), c.withoutSeparator);
    EXPECT_EQ(LastComponent(c.path, c.style), c.last);
  }
}

// The folder always ends with a separator. The "\\?\" prefix is dropped, and "\\?\UNC\server"
// turns back into "\\server", so the result has the form the user would type.
TEST(Paths, ExecutableFolderWithoutTheExtendedLengthPrefix) {
  struct Case {
    PathStyle style;
    const char* exe;
    const char* folder;
  } cases[] = {
      {PathStyle::Windows, "C:\\学校\\numora\\numora.exe", "C:\\学校\\numora\\"},
      {PathStyle::Windows, "\\\\?\\C:\\学校\\numora\\numora.exe", "C:\\学校\\numora\\"},
      {PathStyle::Windows, "\\\\?\\UNC\\server\\share\\numora\\numora.exe",
       "\\\\server\\share\\numora\\"},
      {PathStyle::Windows, "\\\\server\\share\\numora.exe", "\\\\server\\share\\"},
      {PathStyle::Posix, "/opt/学校/numora/numora", "/opt/学校/numora/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderOfExecutablePath(c.exe, c.style), c.folder) << c.exe;
  }
}

// This test depends on the test binary being named test_platform plus kExecutableSuffix, and on
// ExecutableFolder returning a folder that ends with the native separator.
TEST(Paths, TheRunningExecutableIsInItsFolder) {
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), FolderSeparator());
  EXPECT_TRUE(fs::exists(testing::NativePath(folder + "test_platform" + kExecutableSuffix)))
      << folder;
}

// Each test gets a fresh scratch folder, which TearDown removes with everything in it. In builds
// paths as text with the native separator, so the code under test sees the same strings the
// program would.
class PlatformFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder name with characters outside every legacy code page but CP932's extensions.
    folder_ = testing::MakeScratchFolder("numora-成績①Ⅰ髙﨑");
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string In(const std::string& name) const {
    return PathText(folder_) + FolderSeparator() + name;
  }
  fs::path folder_;
};

// The file is written as CP932 bytes, yet NextText is compared with UTF-8 literals: FieldReader
// converts as it reads. The ideographic space inside the first field is kept.
TEST_F(PlatformFilesTest, FilesInJapaneseFoldersAreFoundByTheirNames) {
  const std::string path = In("新名簿.txt");
  ASSERT_TRUE(WriteWholeFile(path, Utf8ToCp932("山田　髙﨑,①\r\n")));
  EXPECT_TRUE(fs::exists(folder_ / testing::NativePath("新名簿.txt")));
  FieldReader reader(path);
  ASSERT_TRUE(reader.ok()) << reader.error();
  EXPECT_EQ(reader.NextText(), "山田　髙﨑");
  EXPECT_EQ(reader.NextText(), "①");

  // The file does not exist beforehand, so the exists check shows that Open creates it under its
  // Japanese name.
  LockedFile file;
  ASSERT_TRUE(file.Open(In("成績累積データ.dat")).ok());
  ASSERT_TRUE(file.TryLock().ok());
  EXPECT_TRUE(fs::exists(folder_ / testing::NativePath("成績累積データ.dat")));
}

// A read succeeds only if all n bytes lie inside the file. Any read that reaches the end, whether
// it starts before it, at it or past it, fails with the same kErrorShortFile on every platform.
TEST_F(PlatformFilesTest, ReadsThatMeetTheEndOfTheFileFailAlikeAsShort) {
  const std::string path = In("成績累積データ.dat");
  ASSERT_TRUE(WriteWholeFile(path, "12345"));
  LockedFile file;
  ASSERT_TRUE(file.OpenForReading(path).ok());
  struct Case {
    int64_t offset;
    size_t n;
    bool read;
  } cases[] = {
      {1, 4, true},   // up to the last byte
      {2, 8, false},  // runs past the end
      {5, 1, false},  // starts at the end
      {9, 1, false},  // starts past the end
  };
  for (const Case& c : cases) {
    // Eight bytes hold the largest n in the cases, and zeroing the buffer means a failed read
    // cannot leave stale bytes behind.
    char bytes[8] = {};
    const Result<void> read = file.ReadAt(c.offset, bytes, c.n);
    EXPECT_EQ(read.ok(), c.read) << c.offset;
    if (c.read) {
      EXPECT_EQ(std::string(bytes, c.n), "2345");
    } else {
      EXPECT_EQ(read.failure().kind, FailureKind::kFailed) << c.offset;
      EXPECT_EQ(read.failure().systemError, kErrorShortFile) << c.offset;
      EXPECT_EQ(read.failure().message, SystemErrorText(kErrorShortFile)) << c.offset;
    }
  }
}

// The target is held by two handles at once: one locked for writing and one only reading. The
// replacement must succeed anyway.
TEST_F(PlatformFilesTest, ReplacesAFileThatIsOpenAndLockedHereAndOpenElsewhere) {
  const std::string target = In("成績累積データ.dat");
  const std::string fresh = In("成績累積データnew.dat");
  ASSERT_TRUE(WriteWholeFile(target, "old"));
  ASSERT_TRUE(WriteWholeFile(fresh, "new!"));
  LockedFile locked;
  ASSERT_TRUE(locked.Open(target).ok());
  ASSERT_TRUE(locked.TryLock().ok());
  LockedFile reader;
  ASSERT_TRUE(reader.OpenForReading(target).ok());

  const Result<void> replaced = ReplaceOpenFile(fresh, target);
  ASSERT_TRUE(replaced.ok()) << replaced.failure().message;

  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, "new!");
  // The fresh file is moved into place, not copied, so its own name is gone afterwards.
  EXPECT_FALSE(fs::exists(testing::NativePath(fresh)));
  // The handles opened before still see the old file and know it was replaced.
  char old[3] = {};
  EXPECT_TRUE(reader.ReadAt(0, old, 3).ok());
  EXPECT_EQ(std::string(old, 3), "old");
  // StillAtPath is false for a handle opened before the replacement and true for one opened after
  // it. This is how a holder notices that the file was swapped underneath it.
  EXPECT_FALSE(locked.StillAtPath());
  LockedFile now;
  ASSERT_TRUE(now.Open(target).ok());
  EXPECT_TRUE(now.StillAtPath());
  // Once the old handles are closed, nothing of the old file is left (where it had to step
  // aside, its name goes with its last handle).
  locked.Close();
  reader.Close();
  // The old file may have been renamed aside to ReplacingNameOf(target). After both old handles
  // close, that name must be gone, and the folder holds only the target, so the count is 1.
  EXPECT_FALSE(fs::exists(testing::NativePath(ReplacingNameOf(target))));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// The source file is missing. The failure must carry a nonzero system error, and the target keeps
// its bytes.
TEST_F(PlatformFilesTest, AFailedReplacementLeavesTheFileAsItWas) {
  const std::string target = In("成績累積データ.dat");
  ASSERT_TRUE(WriteWholeFile(target, "old"));
  const Result<void> replaced = ReplaceOpenFile(In("ない.dat"), target);
  ASSERT_FALSE(replaced.ok());
  EXPECT_NE(replaced.failure().systemError, 0);
  EXPECT_EQ(replaced.failure().kind, FailureKind::kFailed);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, "old");
}

// Adding 0.75 puts the moment at 18:00, showing that the time of day does not move the date. A new
// era's year 1 begins on the day of the change. The month is not padded, but the day has two
// digits, as in "1月 07日". The 1900 case falls before the other era changes.
TEST(EraDates, EveryEraChange) {
  struct Case {
    int y, m, d;
    const char* text;
  } cases[] = {
      {1912, 7, 29, "明治45年 7月 29日（月）"},   {1912, 7, 30, "大正1年 7月 30日（火）"},
      {1926, 12, 24, "大正15年 12月 24日（金）"}, {1926, 12, 25, "昭和1年 12月 25日（土）"},
      {1989, 1, 7, "昭和64年 1月 07日（土）"},    {1989, 1, 8, "平成1年 1月 08日（日）"},
      {2019, 4, 30, "平成31年 4月 30日（火）"},   {2019, 5, 1, "令和1年 5月 01日（水）"},
      {1900, 1, 1, "明治33年 1月 01日（月）"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatEraDate(MakeDate(c.y, c.m, c.d) + 0.75), c.text);
  }
}

// Each byte that cannot start or complete a character becomes one U+FFFD. The byte after a bad
// lead byte is kept as a character of its own, as the space in the second case shows.
TEST(Cp932, BytesThatAreNotCp932BecomeReplacementCharacters) {
  struct Case {
    std::string cp932;
    const char* utf8;
  } cases[] = {
      {"a\x81", "a\xEF\xBF\xBD"},    // a lead byte at the end
      {"\x81 b", "\xEF\xBF\xBD b"},  // a lead byte before a byte that cannot follow it
      {"\x82\xA0\x81", "\xE3\x81\x82\xEF\xBF\xBD"},  // あ, then a cut character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
  }
}

}  // namespace
}  // namespace numora
