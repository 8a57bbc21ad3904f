// numora-data report: the teacher's view of the class as a file: the overview's lines (CSV or
// PDF), a sheet per pupil for the parents' meeting (PDF), or the report-card summary (CSV).

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/admin/output_guard.h"
#include "core/app/app_state.h"
#include "core/app/app_steps.h"
#include "core/hub/chart_model.h"
#include "core/hub/score_lists.h"
#include "core/installation/installation.h"
#include "core/platform/system_clock.h"
#include "core/platform/system_error.h"
#include "core/report/class_report.h"
#include "core/report/pdf_writer.h"
#include "core/report/report_pages.h"
#include "core/roster/class_file.h"
#include "core/roster/roster.h"

namespace numora {

namespace {

// These are the three reports a run can write: --pupil-sheets selects sheets, --summary selects
// the summary, and neither selects the overview.
enum class ReportKind { kOverview, kPupilSheets, kSummary };
// This is what the --output path's extension allows; kOther always refuses the command line.
enum class FileKind { kCsv, kPdf, kOther };

// Takes the text after the last dot, lowercased, as the extension. A slash or backslash after that
// dot means the dot belongs to a folder name: "out.d/report" is kOther, while "Report.PDF" is kPdf
// and a path with no dot is kOther.
FileKind KindOf(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos) {
    return FileKind::kOther;
  }
  std::string ext = path.substr(dot + 1);
  // The unsigned char parameter keeps std::tolower defined for bytes above 127, such as those in
  // multibyte file names.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == "csv" ? FileKind::kCsv : ext == "pdf" ? FileKind::kPdf : FileKind::kOther;
}

// Every file the report writes goes through the one durable writer with the output guard: the
// output must not be one of the installation's own files (nor a pipe or device), and an interrupted
// write never leaves half a file under its name.
bool WriteReportFile(const AppState& state, const std::string& path, const std::string& bytes,
                     std::ostream& err) {
  // A guard is built for each call from the installation and sound settings. On failure its
  // message goes to err and the caller returns 1.
  const Result<OutputEnd> written = OutputGuard(state.installation, state.sound).Write(path, bytes);
  if (!written) {
    err << written.failure().message << "\n";
    return false;
  }
  return true;
}

// The day of option name, or fallback when it is not given.
Result<double> ParseDay(const DataOptions& options, const char* name, double fallback) {
  const std::string* text = OptionValue(options, name);
  if (text == nullptr) {
    return fallback;
  }
  Result<double> day = ParseDayOption(*text);
  if (day) {
    return day;
  }
  // The refusal names the option, so for name "from" the message begins with "--from"; the caller
  // prints it with the usage line and returns 2.
  return Failure{FailureKind::kRefused,
                 std::string("--") + name +
                     " は YYYY-MM-DD の形の正しい日付で指定してください: " + Quoted(*text)};
}

}  // namespace

// Checks every option before the installation is set up. It then reads the class report for the
// chosen period, grade, class and order, renders it as CSV or PDF according to the report kind and
// the file extension, and writes it through the output guard. A refused command line returns 2,
// and read or write failures return 1.
int RunReportCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kReport);
  const Result<DataOptions> parsed = ParseDataOptions(
      args, {{"program-folder", "grade", "class", "order", "from", "to", "today", "output"},
             {"pupil-sheets", "summary", "ranks"},
             0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  const bool sheets = options.count("pupil-sheets") != 0;
  const bool summary = options.count("summary") != 0;
  const bool ranks = options.count("ranks") != 0;
  // Only the sheets path builds rankings, so --ranks without --pupil-sheets is refused, as is
  // combining sheets with the summary.
  if (sheets && summary) {
    return RefuseCommandLine("--pupil-sheets と --summary は一緒に使えません。", usage, err);
  }
  if (ranks && !sheets) {
    return RefuseCommandLine("--ranks は --pupil-sheets と一緒に使います。", usage, err);
  }
  // These three are passed to ParseDataOptions as flags. Any of them that still carries a
  // non-empty value is refused.
  for (const char* flag : {"pupil-sheets", "summary", "ranks"}) {
    if (const std::string* v = OptionValue(options, flag); v != nullptr && !v->empty()) {
      return RefuseCommandLine(std::string("--") + flag + " には値を付けません: " + *v, usage, err);
    }
  }
  const ReportKind kind = sheets    ? ReportKind::kPupilSheets
                          : summary ? ReportKind::kSummary
                                    : ReportKind::kOverview;
  const std::string* output = OptionValue(options, "output");
  if (output == nullptr || output->empty()) {
    return RefuseCommandLine("--output に書き出すファイル（.csv か .pdf）を指定してください。",
                             usage, err);
  }
  const FileKind fileKind = KindOf(*output);
  // The extension must fit the kind: sheets take only .pdf, the summary only .csv, and the
  // overview either. For example, --summary with out.pdf is refused, and the message names the
  // extension wanted.
  if (fileKind == FileKind::kOther ||
      (kind == ReportKind::kPupilSheets && fileKind != FileKind::kPdf) ||
      (kind == ReportKind::kSummary && fileKind != FileKind::kCsv)) {
    const char* wanted = kind == ReportKind::kPupilSheets ? "個人票は .pdf のファイルに"
                         : kind == ReportKind::kSummary   ? "まとめは .csv のファイルに"
                                                          : ".csv か .pdf のファイルに";
    return RefuseCommandLine(std::string(wanted) + "書き出します: " + Quoted(*output), usage, err);
  }
  // Without --grade the report covers kAllGrades. A given grade must match one of
  // kReportGradeTexts exactly, and the refusal lists every accepted text.
  std::string grade = kAllGrades;
  if (const std::string* g = OptionValue(options, "grade")) {
    grade = *g;
    if (std::find(kReportGradeTexts.begin(), kReportGradeTexts.end(), grade) ==
        kReportGradeTexts.end()) {
      std::string texts;
      for (const char* t : kReportGradeTexts) {
        texts += std::string(" ") + t;
      }
      return RefuseCommandLine(
          "--grade の学年がちがいます: " + Quoted(grade) + "\n使える学年:" + texts, usage, err);
    }
  }
  std::string classText;
  if (const std::string* c = OptionValue(options, "class")) {
    // An empty result from NormalClassText refuses the command line. Without --class, classText
    // stays empty.
    classText = NormalClassText(*c);
    if (classText.empty()) {
      return RefuseCommandLine("--class には組を 1 や 2組 のように指定してください。", usage, err);
    }
  }
  PupilOrder order = PupilOrder::kRoster;
  // The order defaults to roster order. ParsePupilOrder's false return refuses the text, and its
  // true return has filled order.
  if (const std::string* o = OptionValue(options, "order");
      o != nullptr && !ParsePupilOrder(*o, order)) {
    return RefuseCommandLine(
        "--order は attendance（出席番号）か kana（ふりがな）か roster（名簿の順）"
        "です: " +
            Quoted(*o),
        usage, err);
  }
  double today = 0;
  double from = 0;
  double to = 0;
  // One parse loop handles all three dates: each tuple pairs an option name with the variable it
  // fills and its fallback. today falls back to the floored clock reading. from and to fall back
  // to 0, but those values are used only when their options are given.
  for (const auto& [name, day, fallback] :
       {std::tuple{"today", &today, std::floor(SystemClock().Now())},
        std::tuple{"from", &from, 0.0}, std::tuple{"to", &to, 0.0}}) {
    const Result<double> parsed = ParseDay(options, name, fallback);
    if (!parsed) {
      err << parsed.failure().message << "\n" << usage << "\n";
      return 2;
    }
    *day = parsed.value();
  }
  // The period comes from --to when it is given, otherwise from today. --from then replaces only
  // the first day, truncated to a whole day count. A --from later than the period's last day is
  // refused.
  ReportPeriod period = DefaultReportPeriod(today);
  if (options.count("to") != 0) {
    period = DefaultReportPeriod(to);
  }
  if (options.count("from") != 0) {
    period.firstDay = static_cast<int32_t>(from);
  }
  if (period.firstDay > period.lastDay) {
    return RefuseCommandLine("期間の初めの日（" + ReportDate(period.firstDay) + "）が終わりの日（" +
                                 ReportDate(period.lastDay) + "）より後になっています。",
                             usage, err);
  }

  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *state, err)) {
    return 2;
  }
  // The catalogue's levelCount bounds the ranking levels below.
  SetUpCatalogue(state->catalogue);
  // today is both the services' moment and the printed-on day of the pages.
  CommandServices tool(err, today);
  RosterReading reading;
  if (!ReadRosterForCommand(state->installation, state->roster, today, err, reading)) {
    return 1;
  }

  ReportRequest request;
  request.filterText = grade;
  request.period = period;
  // Individual runs are kept in the report only for pupil sheets.
  request.keepRuns = kind == ReportKind::kPupilSheets;
  request.classText = classText;
  request.order = order;
  Result<ClassReport> made = ReadClassReport(state->installation, state->catalogue, state->roster,
                                             tool.services(), request);
  if (!made) {
    err << made.failure().message << "\n";
    return 1;
  }
  const ClassReport& report = made.value();
  ReportPageOptions pageOptions;
  pageOptions.schoolName = state->installation.schoolName;
  pageOptions.printedOn = today;
  pageOptions.includeRanks = ranks;

  std::string bytes;
  std::string what;
  if (kind == ReportKind::kSummary) {
    bytes = SummaryCsv(report);
    what = "通知表用のまとめ";
  } else if (kind == ReportKind::kPupilSheets) {
    ChartRankings rankings;
    if (ranks) {
      // The ranks are the hub's: from the statistics as the hub builds them today.
      ShowRebuildOutcome(tool, RebuildStatistics(*state, tool.services()));
      // If the rebuild ends, the command stops before any file is written.
      if (tool.endedWith() >= 0) {
        return 1;
      }
      ChartRequest rankingRequest;
      rankingRequest.filterText = grade;
      // The rankings cover every catalogue level from 1 to levelCount, under the same grade text
      // as the report.
      for (int level = 1; level <= state->catalogue.levelCount; ++level) {
        rankingRequest.levels.push_back(level);
      }
      rankings =
          BuildChartRankings(state->roster, state->stats, rankingRequest.levels, rankingRequest);
    }
    bytes =
        PdfDocument(PupilSheets(report, state->catalogue, state->roster, rankings, pageOptions));
    what = "個人票";
  } else if (fileKind == FileKind::kCsv) {
    bytes = OverviewCsv(report);
    what = "学級の様子";
  } else {
    bytes = PdfDocument(OverviewPages(report, pageOptions));
    what = "学級の様子";
  }
  if (!WriteReportFile(*state, *output, bytes, err)) {
    return 1;
  }
  // The count printed is the number of report lines.
  out << report.lines.size() << " 人の" << what << "（" << grade << "、" << PeriodText(period)
      << "）を書き出しました: " << *output << "\n";
  return 0;
}

}  // namespace numora
