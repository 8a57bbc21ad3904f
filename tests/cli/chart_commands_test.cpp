// numora-data chart on a demo installation with a few runs: the SVG file holds the chart model's
// points, lines and texts; --all writes one file per listed pupil; bad options are refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/data_commands.h"
#include "core/app/app_state.h"
#include "core/app/app_steps.h"
#include "core/app/start_up.h"
#include "core/hub/chart_model.h"
#include "core/hub/chart_svg.h"
#include "core/installation/installation.h"
#include "core/platform/dates.h"
#include "core/records/results_file.h"
#include "core/records/sentinels.h"
#include "core/records/statistics.h"
#include "core/roster/roster.h"
#include "support/demo_folder.h"
#include "support/fakes.h"
#include "support/outcome.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

constexpr int kPupil = 3;  // 髙橋　そうた in the demo roster
const char* const kNow = "2026-12-10 12:00:00";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++n;
  }
  return n;
}

class ChartCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo_ = std::make_unique<testing::DemoFolder>(
        "chart_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::string error;
    ASSERT_TRUE(demo_->Create(MakeDate(2026, 12, 10), error)) << error;
    programFolder_ = demo_->programFolder();
    auto setup = std::make_unique<AppState>();
    error = testing::FailureText(SetUpPathsAndSettings(*setup, programFolder_));
    ASSERT_TRUE(error.empty()) << error;
    // Pupil 3 on level 1: 40, 35, 38 s and a time-out; on level 2 one run.
    struct Run {
      int day, pupil, level, seconds;
    } runs[] = {{7, 3, 1, 40},  {8, 3, 1, 35},  {9, 3, 1, kTimeOutSeconds},
                {10, 3, 1, 38}, {10, 4, 1, 30}, {10, 3, 2, 70}};
    FakeServices fake;
    for (const Run& r : runs) {
      fake.clock.Set(2026, 12, r.day, 9, 0);
      ASSERT_TRUE(AppendRunRecord(setup->installation, fake.services, static_cast<int16_t>(r.pupil),
                                  static_cast<int16_t>(r.level), r.seconds));
    }
  }

  int Run(DataCommandArgs args) {
    out_.str("");
    err_.str("");
    args.insert(args.begin(), {"--program-folder", programFolder_});
    return RunChartCommand(args, out_, err_);
  }

  // The chart the program draws of the pupil at kNow, built as the hub builds it.
  Chart Expected(int pupil, std::vector<int> levels) {
    auto s = std::make_unique<AppState>();
    std::string error;
    error = testing::FailureText(SetUpPathsAndSettings(*s, programFolder_));
    EXPECT_TRUE(error.empty()) << error;
    FakeServices fake;
    fake.clock.Set(2026, 12, 10, 12, 0);
    ReadRoster(s->installation, s->roster, fake.clock.Today());
    SetUpCatalogue(s->catalogue);
    EXPECT_TRUE(RebuildStatistics(*s, fake.services).ok());
    ChartRequest r;
    r.pupil = pupil;
    r.currentPupil = pupil;
    r.levels = std::move(levels);
    r.filterText = kAllGrades;
    r.now = fake.clock.Now();
    r.target = ChartTarget::kPaper;
    r.schoolName = s->installation.schoolName;
    return BuildChart(
        s->catalogue, s->roster, s->stats,
        ReadChartRecords(s->installation, s->stats, fake.services, ChartScope::ForPupil(r)).records,
        r);
  }

  std::unique_ptr<testing::DemoFolder> demo_;
  std::string programFolder_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(ChartCommandTest, WritesTheChartModelAsSvg) {
  const fs::path file = demo_->base() / "chart.svg";
  ASSERT_EQ(Run({"--pupil", "3", "--now", kNow, "--output", file.string()}), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  const std::string svg = ReadText(file);
  EXPECT_EQ(svg, ChartSvg(Expected(kPupil, {1, 2, 3})));

  // Level 1: two red bests (40, 35) and one blue run (38); the time-out is a cross, no point.
  // Level 2: one red best. The demo history adds runs of the pupil on other days: count at least
  // these.
  EXPECT_GE(Count(svg, "fill=\"#FF0000\""), 3U);
  EXPECT_GE(Count(svg, "fill=\"#0000FF\""), 1U);
  EXPECT_GE(Count(svg, "class=\"time-out\""), 2U);  // the run's and the legend's
  EXPECT_NE(svg.find(">時間切れ（グラフの上の端）</text>"), std::string::npos);
  EXPECT_NE(svg.find("xml:space=\"preserve\""), std::string::npos);
  EXPECT_NE(svg.find(">ヌモラ ﾚﾍﾞﾙ1</text>"), std::string::npos);
  // The demo installation is a 小学校: its whole is 学校全体.
  // The block's blanks are no-break spaces, which browsers do not collapse.
  const std::string nb = "\u00A0";
  EXPECT_NE(svg.find(">タイム" + nb + nb + "　　" + nb + "　" + nb + nb + nb + nb + "本人" + nb +
                     "/" + nb + "学校全体</text>"),
            std::string::npos);
  EXPECT_NE(svg.find(">　　　　　　　　　　　　" + nb + "(学校平均)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">髙橋　そうた</text>"), std::string::npos);
  EXPECT_NE(svg.find(">みどりが丘小学校</text>"), std::string::npos);
  EXPECT_NE(svg.find(">印刷日 2026/12/10</text>"), std::string::npos);
  EXPECT_NE(svg.find(">自己ベスト更新</text>"), std::string::npos);
  // The pupil never ran level 3: it is left out rather than drawn as empty axes.
  EXPECT_EQ(Count(svg, "<g class=\"band\""), 2U);
  EXPECT_EQ(svg.find("data-level=\"3\""), std::string::npos);
  EXPECT_EQ(Count(svg, "<g id=\"page"), 1U);
  // Texts stand on explicit baselines: no renderer's reading of a "hanging" baseline matters.
  EXPECT_EQ(svg.find("dominant-baseline"), std::string::npos);

  // Every circle of the file is one of the model's points, in order and in place.
  const Chart chart = Expected(kPupil, {1, 2, 3});
  std::vector<std::string> circles;
  const std::regex circle(
      "<circle cx=\"([0-9.]+)\" cy=\"([0-9.]+)\" r=\"2.5\" fill=\"(#[0-9A-F]+)\"/>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), circle), end; it != end; ++it) {
    circles.push_back((*it)[3]);
  }
  std::vector<std::string> want;
  for (const ChartBand& band : chart.bands) {
    for (const ChartPoint& p : band.points) {
      want.push_back(p.newBest ? "#FF0000" : "#0000FF");
    }
  }
  want.insert(want.end(), {"#FF0000", "#0000FF"});  // the legend's two points
  EXPECT_EQ(circles, want);
}

// Paper is A4 portrait, four levels to a page: a pupil of every level gets one page.
TEST_F(ChartCommandTest, FourLevelsShareOnePortraitPage) {
  auto setup = std::make_unique<AppState>();
  std::string error;
  error = testing::FailureText(SetUpPathsAndSettings(*setup, programFolder_));
  ASSERT_TRUE(error.empty()) << error;
  FakeServices fake;
  fake.clock.Set(2026, 12, 10, 10, 0);
  for (int16_t level : {3, 4}) {
    ASSERT_TRUE(AppendRunRecord(setup->installation, fake.services, 3, level, 50));
  }
  const fs::path file = demo_->base() / "four.svg";
  ASSERT_EQ(Run({"--pupil", "3", "--now", kNow, "--levels", "4,1,2,3", "--output", file.string()}),
            0)
      << err_.str();
  const std::string svg = ReadText(file);
  EXPECT_EQ(Count(svg, "<g id=\"page"), 1U);
  EXPECT_EQ(Count(svg, "<g class=\"band\""), 4U);
  EXPECT_EQ(Count(svg, ">髙橋　そうた</text>"), 1U);  // the name heads the page
  EXPECT_NE(svg.find("width=\"794\" height=\"1123\""), std::string::npos);
}

TEST_F(ChartCommandTest, AllWritesOneFilePerListedPupilButNoTeacher) {
  const fs::path folder = demo_->base() / "class report";
  ASSERT_EQ(Run({"--all", "--now", kNow, "--levels", "1", "--output", folder.string()}), 0)
      << err_.str();
  auto s = std::make_unique<AppState>();
  std::string error;
  error = testing::FailureText(SetUpPathsAndSettings(*s, programFolder_));
  ASSERT_TRUE(error.empty());
  const RosterReading reading = ReadRoster(s->installation, s->roster, MakeDate(2026, 12, 10));
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().extension(), ".svg");
    ++files;
  }
  // The demo roster lists two teachers (山田先生, ★小野): their pages are never printed.
  EXPECT_EQ(files, reading.listed.size() - 2);
  EXPECT_FALSE(fs::exists(folder / fs::path(u8"0901_山田先生.svg")));
  EXPECT_FALSE(fs::exists(folder / fs::path(u8"0902_★小野　みどり.svg")));
  const fs::path own = folder / fs::path(u8"0003_髙橋　そうた.svg");
  ASSERT_TRUE(fs::exists(own));
  EXPECT_EQ(ReadText(own), ChartSvg(Expected(kPupil, {1})));
}

TEST_F(ChartCommandTest, BadOptionsAreRefusedWithAJapaneseMessage) {
  const std::string file = (demo_->base() / "x.svg").string();
  const std::vector<DataCommandArgs> bad = {
      {"--pupil", "3", "--output", file, "--colour", "red"},
      {"--pupil", "3", "--output", file, "stray"},
      {"--output", file},
      {"--pupil", "3", "--all", "--output", file},
      {"--pupil", "3"},
      {"--pupil", "0", "--output", file},
      {"--pupil", "3", "--levels", "1,5", "--output", file},
      {"--pupil", "3", "--levels", "1,,2", "--output", file},
      {"--pupil", "3", "--levels", "", "--output", file},
      {"--pupil", "3", "--filter", "高１", "--output", file},
      {"--pupil", "3", "--now", "2026-12-10", "--output", file},
  };
  for (const DataCommandArgs& args : bad) {
    EXPECT_EQ(Run(args), 2) << ::testing::PrintToString(args);
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(err_.str().find("使い方"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(file));
  }
  // A pupil who is not in the roster, and a file that cannot be written.
  EXPECT_EQ(Run({"--pupil", "4999", "--now", kNow, "--output", file}), 1);
  EXPECT_NE(err_.str().find("名簿"), std::string::npos);
  EXPECT_EQ(Run({"--pupil", "3", "--now", kNow, "--output",
                 (demo_->base() / "no such folder" / "x.svg").string()}),
            1);
  EXPECT_NE(err_.str().find("書き込めません"), std::string::npos) << err_.str();
}

}  // namespace
}  // namespace numora
