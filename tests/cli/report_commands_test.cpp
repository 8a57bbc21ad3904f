// numora-data report on the demo installation: the overview's CSV holds the core's lines, the
// sheets and the overview come out as PDF files with a page per pupil, the summary as CSV, and
// bad command lines and outputs over the installation's own files are refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/data_commands.h"
#include "core/installation/installation.h"
#include "core/platform/dates.h"
#include "core/records/results_store.h"
#include "core/report/class_report.h"
#include "core/roster/roster.h"
#include "support/demo_command_test.h"
#include "support/platform.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts occurrences, including overlapping ones, because each search restarts one byte after the
// last hit. For example, "aaa" holds "aa" twice.
size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++n;
  }
  return n;
}

class ReportCommandTest : public testing::DemoCommandTest {
 protected:
  // Sets up the catalogue and reads the roster as of 2026-12-10, then builds the report the
  // command should produce. If the report fails, the test records a failure and gets an empty
  // report back, so the comparisons after it fail instead of crashing.
  ClassReport Expected(const std::string& grade, ReportPeriod period) {
    SetUpCatalogue(state_->catalogue);
    ReadRoster(state_->installation, state_->roster, MakeDate(2026, 12, 10));
    const Result<ClassReport> report =
        ReadClassReport(state_->installation, state_->catalogue, state_->roster, fake_.services,
                        {grade, period, false, {}, {}, PupilOrder::kRoster});
    EXPECT_TRUE(report.ok());
    return report.ok() ? report.value() : ClassReport{};
  }
};

TEST_F(ReportCommandTest, TheOverviewCsvHoldsTheCoresLines) {
  // The Japanese file name checks that the command writes to a non-ASCII output path.
  const fs::path file = base_ / "学級の様子.csv";
  // With no --grade, --from or --to, the command reports all grades over the default period that
  // ends on --today.
  ASSERT_EQ(Run(RunReportCommand, {"--today", "2026-12-10", "--output", file.string()}), 0)
      << err_.str();
  // Expected rebuilds the same report through the core. The command's CSV must match OverviewCsv
  // byte for byte, so the command adds nothing of its own.
  const ClassReport want = Expected(kAllGrades, DefaultReportPeriod(MakeDate(2026, 12, 10)));
  EXPECT_EQ(ReadText(file), OverviewCsv(want));
  // The printed period 2026-12-04〜2026-12-10 shows that the default period for a --today of
  // 2026-12-10 is seven days, counting both ends.
  EXPECT_NE(out_.str().find(std::to_string(want.lines.size()) +
                            " 人の学級の様子（全学年、2026-12-04〜2026-12-10）"),
            std::string::npos);
  // The teachers of the demo roster are not listed.
  EXPECT_EQ(ReadText(file).find("先生"), std::string::npos);

  const fs::path grade = base_ / "小４.csv";
  ASSERT_EQ(Run(RunReportCommand, {"--grade", "小４", "--from", "2026-11-01", "--to", "2026-11-30",
                                   "--today", "2026-12-10", "--output", grade.string()}),
            0)
      << err_.str();
  // An explicit --from and --to become the report period: the two dates converted to int32_t,
  // first the start and then the end.
  EXPECT_EQ(ReadText(grade),
            OverviewCsv(Expected("小４", {static_cast<int32_t>(MakeDate(2026, 11, 1)),
                                          static_cast<int32_t>(MakeDate(2026, 11, 30))})));
}

TEST_F(ReportCommandTest, EveryGradeTheRosterHoldsCanBeChosen) {
  // The demo roster has pupils of 幼３, beyond the name screen's filter texts.
  for (const char* grade : kReportGradeTexts) {
    // Every grade writes to the same file, so each pass overwrites the one before and reads back
    // only its own output.
    const fs::path file = base_ / "grade.csv";
    ASSERT_EQ(Run(RunReportCommand,
                  {"--grade", grade, "--today", "2026-12-10", "--output", file.string()}),
              0)
        << grade << err_.str();
    const ClassReport want = Expected(grade, DefaultReportPeriod(MakeDate(2026, 12, 10)));
    EXPECT_EQ(ReadText(file), OverviewCsv(want)) << grade;
    // This check is limited to 幼３. Its non-empty list, with every line carrying that grade, shows
    // that the filter keeps pupils beyond the usual school grades.
    if (std::string(grade) == "幼３") {
      ASSERT_FALSE(want.lines.empty());
      for (const OverviewLine& line : want.lines) {
        EXPECT_EQ(line.grade, "幼３") << line.name;
      }
    }
  }
}

TEST_F(ReportCommandTest, SheetsOverviewAndSummaryComeOutAsTheirFiles) {
  const ClassReport want = Expected(kAllGrades, DefaultReportPeriod(MakeDate(2026, 12, 10)));
  const fs::path sheets = base_ / "個人票.pdf";
  ASSERT_EQ(Run(RunReportCommand, {"--today", "2026-12-10", "--pupil-sheets", "--ranks", "--output",
                                   sheets.string()}),
            0)
      << err_.str();
  // ReadText opens the file in binary mode, so bytes such as CR line ends reach the comparisons
  // unchanged.
  const std::string pdf = ReadText(sheets);
  EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0U);
  // The trailing space keeps a count of, say, 1 from matching inside /Count 12.
  EXPECT_NE(pdf.find("/Count " + std::to_string(want.lines.size()) + " "), std::string::npos);
  // The trailing space keeps the page-tree entries "/Type /Pages" out of the count. One "/Type
  // /Page " per overview line means one page per pupil.
  EXPECT_EQ(Count(pdf, "/Type /Page "), want.lines.size());

  const fs::path overview = base_ / "学級の様子.pdf";
  ASSERT_EQ(Run(RunReportCommand, {"--today", "2026-12-10", "--output", overview.string()}), 0)
      << err_.str();
  EXPECT_EQ(ReadText(overview).rfind("%PDF-1.4", 0), 0U);

  const fs::path summary = base_ / "まとめ.csv";
  ASSERT_EQ(
      Run(RunReportCommand, {"--today", "2026-12-10", "--summary", "--output", summary.string()}),
      0)
      << err_.str();
  EXPECT_EQ(ReadText(summary), SummaryCsv(want));
  // Nothing is left beside the outputs.
  for (const auto& entry : fs::directory_iterator(base_)) {
    // A leftover ".numora-new" file next to an output would mean a write did not finish or was not
    // cleaned up.
    EXPECT_EQ(entry.path().string().find(".numora-new"), std::string::npos) << entry.path();
  }
}

// Each case gives arguments, the exit status and a piece of the error text. Status 2 marks a
// malformed command line. Status 1 marks the guard that refuses to overwrite the installation's
// own results file.
TEST_F(ReportCommandTest, BadCommandLinesAndOwnFilesAreRefused) {
  const std::string csv = (base_ / "x.csv").string();
  const std::string pdf = (base_ / "x.pdf").string();
  const struct {
    DataCommandArgs args;
    int status;
    const char* says;
  } cases[] = {
      {{"--output", (base_ / "x.txt").string()}, 2, ".csv か .pdf"},
      {{"--summary", "--output", pdf}, 2, "まとめは .csv"},
      {{"--pupil-sheets", "--output", csv}, 2, "個人票は .pdf"},
      {{"--pupil-sheets", "--summary", "--output", pdf}, 2, "一緒に使えません"},
      {{"--ranks", "--output", pdf}, 2, "--ranks は --pupil-sheets"},
      {{"--grade", "小７", "--output", csv}, 2, "--grade の学年がちがいます"},
      {{"--from", "2026-12-31", "--to", "2026-12-01", "--output", csv}, 2, "より後"},
      {{"--to", "2026-13-01", "--output", csv}, 2, "YYYY-MM-DD"},
      {{"--today", "yesterday", "--output", csv}, 2, "YYYY-MM-DD"},
      {{}, 2, "--output"},
      // A working file of the results file's name: the guard says what would be lost.
      {{"--output", ResultsFilePath(state_->installation) + ".csv"}, 1, "成績累積データ"},
  };
  // err_ is cleared by each Run, so each case is checked against its own message only.
  for (const auto& c : cases) {
    EXPECT_EQ(Run(RunReportCommand, c.args), c.status) << c.says;
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
  }
  // The refused output must not have been created, even partly.
  EXPECT_FALSE(fs::exists(testing::NativePath(ResultsFilePath(state_->installation) + ".csv")));
}

}  // namespace
}  // namespace numora
