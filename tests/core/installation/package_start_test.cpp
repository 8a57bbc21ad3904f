// Where the program installed by the Linux package finds the school it runs for: the
// environment, then the user's file, then the system's; a folder that is not set or not there is
// told in Japanese with the files to write.

#include "core/installation/package_start.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/installation/installation.h"
#include "support/outcome.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

class PackageStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("numora_package_start_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "school" / "numora");
    school_ = (dir_ / "school" / "numora").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string File(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  fs::path dir_;
  std::string school_;
};

TEST_F(PackageStartTest, TheEnvironmentThenTheUsersThenTheSystemsFile) {
  const std::string missing = (dir_ / "gone").string();
  struct Case {
    const char* what;
    std::optional<std::string> environment;
    std::string user;    // the user's file's text; "-" for no file
    std::string system;  // the same for the system's file
    std::string folder;  // "" when refused
    const char* told;    // in the refusal
  };
  // The folder as returned: closed by this system's separator.
  const std::string closed = school_ + kFolderSeparator;
  const Case cases[] = {
      {"environment", school_, school_ + "\n", missing + "\n", closed, ""},
      {"user's file", std::nullopt, school_ + "\r\n", missing + "\n", closed, ""},
      {"system's file", std::nullopt, "-", "  " + school_ + "/\nmore\n", school_ + "/", ""},
      {"empty user's file", std::nullopt, "\n", school_, closed, ""},
      {"blank environment", std::string("  "), "-", school_, closed, ""},
      {"nothing set", std::nullopt, "-", "-", "", "フォルダが設定されていません"},
      {"nothing set, empty files", std::nullopt, "", "\n", "", "/etc/numora/program-folder"},
      {"missing folder", std::nullopt, missing + "\n", school_, "", "フォルダがありません"},
      {"missing folder from the environment", missing, "-", "-", "",
       "環境変数 NUMORA_PROGRAM_FOLDER の設定"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackageStart start;
    start.environmentFolder = c.environment;
    start.userFile = c.user == "-" ? (dir_ / "no-user").string() : File("user", c.user);
    start.systemFile = c.system == "-" ? (dir_ / "no-system").string() : File("system", c.system);
    const Result<std::string> folder = SchoolProgramFolder(start);
    if (!c.folder.empty()) {
      ASSERT_TRUE(folder) << testing::FailureText(folder);
      EXPECT_EQ(folder.value(), c.folder);
      continue;
    }
    ASSERT_FALSE(folder);
    const std::string told = testing::FailureText(folder);
    EXPECT_NE(told.find("ヌモラを始められません"), std::string::npos) << told;
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    EXPECT_NE(told.find("~/.config/numora/program-folder"), std::string::npos) << told;
    if (c.environment == missing || c.user == missing + "\n") {
      EXPECT_NE(told.find(missing), std::string::npos) << told;
    }
  }
}

}  // namespace
}  // namespace numora
