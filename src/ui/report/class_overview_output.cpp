// The class overview's output: the pupils' sheets and the overview printed (or saved as PDF) from
// the core's page model, the overview and the report-card summary saved as CSV, and the switch
// that hides other pupils' figures from the pupils.

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <algorithm>
#include <memory>
#include <utility>

#include "core/admin/output_guard.h"
#include "core/hub/chart_model.h"
#include "core/installation/program_settings.h"
#include "core/installation/table_sizes.h"
#include "core/report/report_pages.h"
#include "ui/common/page_painter.h"
#include "ui/common/page_print_job.h"
#include "ui/report/class_overview_window.h"

namespace numora {

namespace {

// Range of the cover's progress bar, so progress is reported in thousandths.
constexpr int kProgressSteps = 1000;

// Suggested output paths sit in the user's Documents folder.
QString InDocuments(const QString& name) {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
}

}  // namespace

// Returns nullptr when the print-target choice is declined, and callers stop there. Otherwise the
// configured printer is handed to the caller.
std::unique_ptr<QPrinter> ClassOverviewWindow::choosePrinter(bool landscape, const QString& title,
                                                             const QString& pdfName) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  SetUpPrinterForPages(*printer, landscape, title);
  const PrintChoice choice{title, title + QStringLiteral("（PDFファイルに保存）"),
                           InDocuments(pdfName), false};
  if (!ChoosePrintTarget(*dialogs_,
                         OutputContext{ctx_.state.installation, ctx_.state.sound, ctx_.windowHost},
                         *printer, choice, this)) {
    return nullptr;
  }
  return printer;
}

void ClassOverviewWindow::printSheets() {
  const Busy busy(this);
  // working_ is set while a reading or print job is under way; a second output request meanwhile
  // does nothing.
  if (working_) {
    return;
  }
  const ClassReport& shown = table_.Report();
  const std::vector<int> pupils = table_.PupilsOf(selectedRows());
  if (pupils.empty()) {
    ctx_.windowHost.showMessage("注意",
                                "この学年・学級には生徒がいません。学年を選び直してください。");
    return;
  }
  // Kept in a member because the printer is needed only after the asynchronous reading finishes;
  // readStep resets it if the reading fails.
  pendingPrinter_ = choosePrinter(false, QStringLiteral("個人票の印刷"),
                                  QStringLiteral("個人票_%1.pdf").arg(ToQt(shown.filterText)));
  if (!pendingPrinter_) {
    return;
  }
  // The sheets chart every run of the chosen pupils: the results are read again for them, for
  // the period and grade the table shows.
  ReportRequest request;
  request.filterText = shown.filterText;
  request.period = shown.period;
  // keepRuns and sheetPupils ask the reading for the individual runs of these pupils only, which
  // the sheets chart.
  request.keepRuns = true;
  request.sheetPupils = pupils;
  // Read now and captured, so the choice made when printing started is the one used.
  const bool withRanks = ranksBox_->isChecked();
  read(request, [this, pupils, withRanks](ClassReport report) {
    AppState& state = ctx_.state;
    auto made = std::make_shared<ClassReport>(std::move(report));
    auto rankings = std::make_shared<ChartRankings>();
    if (withRanks) {
      ChartRequest ranking;
      ranking.filterText = made->filterText;
      // The loop stops at the first level that is not played. With five levels where level 3 is
      // unplayed, only levels 1 and 2 are ranked.
      for (int level = 1; level <= state.catalogue.levelCount && IsPlayedLevel(level); ++level) {
        ranking.levels.push_back(level);
      }
      *rankings = BuildChartRankings(state.roster, state.stats, ranking.levels, ranking);
    }
    std::vector<size_t> lines;
    // Keeps the report's own line order, not the order of selection, by collecting indexes of the
    // lines whose pupil was chosen.
    for (size_t i = 0; i < made->lines.size(); ++i) {
      if (std::find(pupils.begin(), pupils.end(), made->lines[i].pupil) != pupils.end()) {
        lines.push_back(i);
      }
    }
    ReportPageOptions options;
    options.schoolName = state.installation.schoolName;
    options.printedOn = ctx_.services.clock.Today();
    options.includeRanks = withRanks;
    const auto count = static_cast<int>(lines.size());
    printPages(
        std::move(pendingPrinter_), count,
        [this, made, rankings, lines, options](int i) {
          return PupilSheet(*made, made->lines[lines[static_cast<size_t>(i)]], ctx_.state.catalogue,
                            ctx_.state.roster, *rankings, options);
        },
        QStringLiteral("%1 人の個人票を印刷しました。").arg(count));
  });
}

// The pages are built from the report on screen before the printer is chosen, and are printed
// landscape.
void ClassOverviewWindow::printOverview() {
  const Busy busy(this);
  if (working_) {
    return;
  }
  ReportPageOptions options;
  options.schoolName = ctx_.state.installation.schoolName;
  options.printedOn = ctx_.services.clock.Today();
  auto document = std::make_shared<PageDocument>(OverviewPages(table_.Report(), options));
  std::unique_ptr<QPrinter> printer =
      choosePrinter(true, QStringLiteral("学級の様子の印刷"),
                    QStringLiteral("学級の様子_%1.pdf").arg(ToQt(table_.Report().filterText)));
  if (!printer) {
    return;
  }
  const auto pages = static_cast<int>(document->pages.size());
  printPages(
      std::move(printer), pages,
      [document](int i) { return document->pages[static_cast<size_t>(i)]; },
      QStringLiteral("学級の様子を印刷しました（%1 ページ）。").arg(pages));
}

void ClassOverviewWindow::printPages(std::unique_ptr<QPrinter> printer, int pages,
                                     std::function<Page(int)> make, const QString& done) {
  showCover(QStringLiteral("印刷しています…"));
  // Taken before the printer moves into the job; it is empty unless printing goes to a file, and
  // is then shown in the messages.
  const QString file = printer->outputFileName();
  auto* job = new PagePrintJob(std::move(printer), pages, std::move(make), this);
  connect(job, &PagePrintJob::progressed, this, [this](int printed, int total) {
    // Example: 3 of 12 pages gives 250 thousandths; a total of 0 shows a full bar.
    coverProgress_->setValue(total > 0 ? printed * kProgressSteps / total : kProgressSteps);
  });
  connect(job, &PagePrintJob::finished, this, [this, job, done, file](bool ok) {
    // deleteLater, not delete, because this runs inside the job's own signal.
    job->deleteLater();
    // A successful job appends the output file to the status text when there is one. A failed job
    // leaves the status empty and shows a notice.
    finishWork(ok ? done + (file.isEmpty() ? QString() : QStringLiteral("（%1）").arg(file))
                  : QString());
    if (!ok) {
      ctx_.windowHost.showMessage("注意", "印刷できませんでした。プリンターを確かめてください。");
    }
  });
  // When the job cannot start, it is deleted at once and the cover is lifted, with the file path
  // added to the notice when printing to a file.
  if (!job->start()) {
    delete job;
    finishWork(QString());
    std::string message =
        "印刷を始められませんでした。プリンターの設定か、保存先のフォルダを確かめてください。";
    if (!file.isEmpty()) {
      message.append("\n").append(file.toStdString());
    }
    ctx_.windowHost.showMessage("注意", message);
  }
}

// The CSV bytes are built by the caller before this runs, so they are produced even when the file
// choice is then cancelled.
void ClassOverviewWindow::saveCsv(const QString& title, const QString& name,
                                  const std::string& bytes, const QString& what) {
  const Busy busy(this);
  if (working_) {
    return;
  }
  const ClassReport& shown = table_.Report();
  // The suggested file name is built as name_filter_first〜last.csv from the report on screen.
  const QString suggested = InDocuments(
      QStringLiteral("%1_%2_%3.csv")
          .arg(name, ToQt(shown.filterText),
               ToQt(ReportDate(shown.period.firstDay) + "〜" + ReportDate(shown.period.lastDay))));
  const QString file = ChooseOutputFile(
      *dialogs_, OutputContext{ctx_.state.installation, ctx_.state.sound, ctx_.windowHost}, title,
      suggested, QStringLiteral("CSV (*.csv)"), this);
  // An empty path means the choice was cancelled; nothing is written.
  if (file.isEmpty()) {
    return;
  }
  const std::string path = QDir::toNativeSeparators(file).toStdString();
  // The one durable writer behind the output guard: never a file of the installation, never half
  // a file under the chosen name.
  const Result<OutputEnd> saved =
      OutputGuard(ctx_.state.installation, ctx_.state.sound).Write(path, bytes);
  // On failure the guard's message is shown and the status line is left unchanged.
  if (!saved) {
    ctx_.windowHost.showMessage("注意", saved.failure().message);
    return;
  }
  statusLine_->setText(QStringLiteral("%1を書き出しました（%2）。").arg(what, ToQt(path)));
}

void ClassOverviewWindow::setHideOthers(bool on) {
  const Busy busy(this);
  InstallationSettings& installation = ctx_.state.installation;
  // The setting goes into the program's own settings file, every other line of it kept.
  const Result<SettingsFile> read = ReadProgramSettings(installation);
  // When reading fails, written carries that failure, so a single check below handles both
  // failures.
  SettingsFile settings = read ? read.value() : SettingsFile();
  Result<void> written = read ? Result<void>() : Result<void>(read.failure());
  if (read) {
    settings.SetFlag(kHideOthersResultsKey, on);
    written = WriteProgramSettings(installation, settings);
  }
  if (!written) {
    // The blocker stops setChecked from firing toggled, which would call setHideOthers again,
    // while the box is put back to the setting still in force.
    const QSignalBlocker block(privacyBox_);
    privacyBox_->setChecked(installation.hideOthersResults);
    ctx_.windowHost.showMessage("注意", written.failure().message);
    return;
  }
  // The new settings are applied to the installation only after they were written successfully.
  ApplyProgramSettings(settings, installation);
  statusLine_->setText(on ? QStringLiteral("生徒の画面に、ほかの人の成績を出さないようにしました。")
                          : QStringLiteral("生徒の画面に、ほかの人の成績も出すようにしました。"));
}

}  // namespace numora
