// The results browser's ways out of the window: the list printed as a table, saved as CSV, and
// the correction log shown over the list.

#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>

#include "core/admin/correction_log.h"
#include "core/admin/output_names.h"
#include "core/report/browser_pages.h"
#include "ui/admin/browser_log_panel.h"
#include "ui/admin/results_browser_window.h"
#include "ui/common/page_painter.h"

namespace numora {

// Builds the print from the current list and find text, lets the teacher choose a printer or a PDF
// file, then paints each page on a high-resolution printer.
void ResultsBrowserWindow::printList() {
  const Busy busy(this);
  const std::string findText = findBox_->text().toStdString();
  const BrowserPrint print(installation_, roster_, list_, findText, ctx_.services.clock.Now());
  QPrinter printer(QPrinter::HighResolution);
  SetUpPrinterForPages(printer, false, ToQt(print.title()));
  const PrintChoice choice{QStringLiteral("印刷"), QStringLiteral("印刷（PDFファイルに保存）"),
                           ToQt(BrowserPdfName(findText, ctx_.services.clock.Today())), false};
  // If the choice is declined, nothing is printed and no message is shown.
  if (!ChoosePrintTarget(*dialogs_, OutputContext{installation_, ctx_.state.sound, ctx_.windowHost},
                         printer, choice, this)) {
    return;
  }
  QPainter painter;
  bool printed = painter.begin(&printer);
  if (printed) {
    const QRectF area = PrinterPageArea(printer);
    // A failed newPage ends the loop, and a failed begin skips painting altogether; both lead to
    // the message below.
    for (int page = 0; page < print.pageCount() && printed; ++page) {
      if (page > 0) {
        printed = printer.newPage();
      }
      PaintPage(painter, print.PageAt(page), area);
    }
    painter.end();
  }
  // The printer's own error state also counts as a failure, and a PDF target adds its file name to
  // the message.
  if (!printed || printer.printerState() == QPrinter::Error) {
    ctx_.windowHost.showMessage("注意",
                                "印刷できませんでした。プリンターを確かめてください。" +
                                    (printer.outputFileName().isEmpty()
                                         ? std::string()
                                         : "\n（" + printer.outputFileName().toStdString() + "）"));
  }
}

void ResultsBrowserWindow::saveListAsCsv() {
  const Busy busy(this);
  const QString file = ChooseOutputFile(
      *dialogs_, OutputContext{installation_, ctx_.state.sound, ctx_.windowHost},
      QStringLiteral("ファイル化"), ToQt(BrowserCsvName(ctx_.services.clock.Today())),
      QStringLiteral("CSV (*.csv)"), this);
  if (file.isEmpty()) {
    return;
  }
  // The path is converted to native separators, so the path shown in the message is in the
  // system's own form.
  const std::string path = QDir::toNativeSeparators(file).toStdString();
  const Result<void> saved = SaveBrowserCsv(path, installation_, roster_, list_, ctx_.state.sound);
  if (!saved) {
    ctx_.windowHost.showMessage("注意", saved.failure().message);
    return;
  }
  // The count is the size of the whole list; for example, 250 lines give "250 件の成績を書き出しました".
  ctx_.windowHost.showMessage(
      "ファイル化", std::to_string(list_.size()) + " 件の成績を書き出しました。\n（" + path + "）");
}

void ResultsBrowserWindow::showCorrectionLog() {
  const Busy busy(this);
  closePanel();
  // A read failure shows its message and leaves the list as it was; a missing log, an empty
  // optional, shows the no-log note instead.
  const Result<std::optional<std::string>> log = ReadCorrectionLog(installation_);
  if (!log) {
    ctx_.windowHost.showMessage("注意", log.failure().message);
    return;
  }
  const std::vector<std::string> lines =
      log.value() ? CorrectionLogDisplayLines(*log.value(), roster_) : std::vector<std::string>{};
  logPanel_->showLines(lines, "まだ変更・消去した記録はありません。");
}

}  // namespace numora
