// The share self-test: two real numora-data processes on one computer are refused; playing two
// computers on one data folder they see each other's lock and pass; two sides whose locks stay on
// their own computer (simulated) fail; a side with no partner, or with another test in the folder,
// says so. The results file is never changed and each side removes its own files.

#include "core/records/share_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "core/platform/paths.h"
#include "core/platform/system_clock.h"
#include "core/records/results_store.h"
#include "support/demo_command_test.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A lock that only this side knows of, as some network-share clients keep them.
class LocalOnlyLock : public ShareLock {
 public:
  Result<void> TryLock() override { return {}; }
  void Unlock() override {}
};

class ShareTestTest : public testing::DemoCommandTest {
 protected:
  fs::path DataFolder() const { return testing::NativePath(state_->installation.dataFolder); }
  fs::path ResultsPath() const {
    return testing::NativePath(ResultsFilePath(state_->installation));
  }
  // Files the test left in the data folder.
  int Leftovers() const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(DataFolder())) {
      n += entry.path().filename().u8string().find(u8"共有テスト") != std::u8string::npos;
    }
    return n;
  }
  // Runs both sides in two threads of this process, with real time and short polls.
  void RunBothSides(const ShareLockFactory& locks, ShareTestResult results[2],
                    std::string outputs[2]) {
    const SystemClock clock;
    const auto wait = [](double s) {
      std::this_thread::sleep_for(std::chrono::duration<double>(s));
    };
    ShareTestTiming timing;
    timing.pollSeconds = 0.01;
    std::ostringstream out[2];
    auto side = [&](int i) {
      results[i] = RunShareTest(state_->installation, clock, wait, locks, timing, out[i]);
    };
    std::thread first(side, 0);
    std::thread second(side, 1);
    first.join();
    second.join();
    outputs[0] = out[0].str();
    outputs[1] = out[1].str();
  }
};

// Two real numora-data processes on one computer: the test refuses to judge, since locks taken on
// one computer are seen there whatever the share does. Playing two computers (each side given a
// computer name of its own), they see each other's lock and pass.
TEST_F(ShareTestTest, TwoProgramsOnOneComputerAreRefusedAndTwoComputersPass) {
  const std::string before = Slurp(ResultsPath());
  const std::string program = std::string(NUMORA_BINARY_DIR) + "/numora-data" + kExecutableSuffix;
  struct Case {
    const char* machines[2];
    int status;
    const char* said;
  } cases[] = {
      {{"", ""}, 1, "✗ 判定できません: 二つのテストが同じパソコン"},
      {{"教室A", "教室B"},
       0,
       "✓ 合格: 成績ファイルのロックは共有フォルダーのサーバーに届いています"},
  };
  for (const Case& c : cases) {
    int status[2] = {-1, -1};
    auto side = [&](int i) {
      status[i] = testing::RunProgram(program, {"share-test", "--program-folder", programFolder_},
                                      base_ / ("side" + std::to_string(i) + ".txt"));
    };
    // Each side's computer name is set before it starts; the second starts once the first is
    // waiting.
    testing::SetEnvironment("NUMORA_SHARE_TEST_MACHINE", c.machines[0]);
    std::thread first(side, 0);
    for (int polls = 0; polls < 3000 && Leftovers() == 0; ++polls) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    testing::SetEnvironment("NUMORA_SHARE_TEST_MACHINE", c.machines[1]);
    std::thread second(side, 1);
    first.join();
    second.join();
    testing::SetEnvironment("NUMORA_SHARE_TEST_MACHINE", "");
    for (int i = 0; i < 2; ++i) {
      const std::string said = Slurp(base_ / ("side" + std::to_string(i) + ".txt"));
      EXPECT_EQ(status[i], c.status) << said;
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    EXPECT_EQ(Slurp(ResultsPath()), before) << "the results are never touched";
    EXPECT_EQ(Leftovers(), 0);
  }
}

TEST_F(ShareTestTest, LocksThatStayLocalFailOnBothSides) {
  struct Case {
    const char* name;
    ShareLockFactory locks;
    ShareTestResult result;
    const char* said;
  } cases[] = {
      {"the real lock", OpenResultsLock, ShareTestResult::kLockReachesServer, "✓ 合格"},
      {"a lock kept on each computer",
       [](const std::string&) -> std::unique_ptr<ShareLock> {
         return std::make_unique<LocalOnlyLock>();
       },
       ShareTestResult::kLockStaysLocal,
       "✗ 不合格: 成績ファイルのロックがサーバーに届いていません（このパソコンのロックは相手から"
       "見えませんでした。相手のロックはこのパソコンから見えませんでした）"},
  };
  const std::string before = Slurp(ResultsPath());
  for (const Case& c : cases) {
    ShareTestResult results[2];
    std::string outputs[2];
    RunBothSides(c.locks, results, outputs);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(results[i], c.result) << c.name << "\n" << outputs[i];
      EXPECT_NE(outputs[i].find(c.said), std::string::npos) << c.name << "\n" << outputs[i];
    }
    EXPECT_EQ(Leftovers(), 0) << c.name;
  }
  EXPECT_EQ(Slurp(ResultsPath()), before);
}

TEST_F(ShareTestTest, AloneOrBesideAnotherTestItSaysSoAndStops) {
  // Alone: the partner wait ends on the injected clock, without real seconds.
  FakeClock clock;
  const auto wait = [&](double s) { clock.Advance(s); };
  std::ostringstream out;
  EXPECT_EQ(RunShareTest(state_->installation, clock, wait, OpenResultsLock, {}, out),
            ShareTestResult::kNoPartner);
  EXPECT_NE(out.str().find("✗ 相手が見つかりません: 30 秒のうちにもう一台でテストが始まりません"
                           "でした。"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(Leftovers(), 0);

  // Both folders there already (two tests running, or leftovers): nothing is done.
  fs::create_directory(DataFolder() / fs::u8path("共有テスト_A"));
  fs::create_directory(DataFolder() / fs::u8path("共有テスト_B"));
  out.str("");
  EXPECT_EQ(RunShareTest(state_->installation, clock, wait, OpenResultsLock, {}, out),
            ShareTestResult::kBusy);
  EXPECT_NE(out.str().find("ほかの共有テストが動いているか、前のテストの残りがあります"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(Leftovers(), 2) << "another test's folders are not removed";

  // A leftover side A that never answers: the new side B stops after its step wait.
  fs::remove(DataFolder() / fs::u8path("共有テスト_B"));
  out.str("");
  EXPECT_EQ(RunShareTest(state_->installation, clock, wait, OpenResultsLock, {}, out),
            ShareTestResult::kPartnerStopped);
  EXPECT_NE(out.str().find("「共有テスト_A」のフォルダが残っていれば"), std::string::npos)
      << out.str();
  EXPECT_EQ(Leftovers(), 1);
}

}  // namespace
}  // namespace numora
