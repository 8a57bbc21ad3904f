/*
 * Implements the real save and print dialogs behind OutputDialogs, and the loops that keep asking
 * until a choice passes the output guard. ChooseOutputFile offers the last folder (else documents,
 * else home), opens the save dialog, checks the path with CheckOutputTarget, asks the replace
 * question if there is one, and only then remembers the folder. ChoosePrintTarget falls back to
 * that same loop for a PDF when no printer exists. Otherwise it repeats the print dialog while a
 * print-to-file name is refused. Every dialog goes through RunModal, so timers and waiting steps
 * keep running while it is open.
 */
#include "ui/common/output_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <string>

#include "core/admin/output_guard.h"
#include "ui/common/modal_dialog.h"

namespace numora {

namespace {

// The guard and the replace question take the path with native separators (backslashes on
// Windows), as a UTF-8 std::string.
std::string PathOf(const QString& file) {
  return QDir::toNativeSeparators(file).toStdString();
}

// The guard's word on a file, told to the user when it refuses; true when the file may be written.
bool Allowed(const OutputContext& context, const QString& title, const QString& file) {
  const Result<void> allowed = CheckOutputTarget(context.installation, context.sound, PathOf(file));
  if (!allowed) {
    context.host.showMessage(title.toStdString(), allowed.failure().message);
  }
  return allowed.ok();
}

}  // namespace

bool OutputDialogs::hasPrinter() {
  return !QPrinterInfo::availablePrinters().isEmpty();
}

bool OutputDialogs::choosePrinter(QPrinter& printer, const QString& title, bool hasSelection,
                                  QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(title);
  QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
  // Page ranges are never offered, and the Selection choice appears only when the caller has a
  // selection.
  options.setFlag(QAbstractPrintDialog::PrintPageRange, false);
  options.setFlag(QAbstractPrintDialog::PrintSelection, hasSelection);
  dialog.setOptions(options);
  // The range is preset before the dialog runs, so it opens on Selection when there is one and on
  // all pages otherwise.
  printer.setPrintRange(hasSelection ? QPrinter::Selection : QPrinter::AllPages);
  return RunModal(dialog) == QDialog::Accepted;
}

QString OutputDialogs::chooseSaveFile(const QString& title, const QString& suggested,
                                      const QString& filter, QWidget* parent) {
  QFileDialog dialog(parent, title, suggested, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The window asks about replacing a file itself, in Japanese and after the guard.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // "PDF (*.pdf)" gives files without an ending the ending "pdf".
  const QRegularExpressionMatch suffix =
      QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
  // Only the first pattern counts: "CSV (*.csv *.txt)" gives csv. A filter with no *.ext pattern
  // sets no default suffix.
  if (suffix.hasMatch()) {
    dialog.setDefaultSuffix(suffix.captured(1));
  }
  // Cancelling, or accepting with no file, both give the empty string that callers read as
  // cancelled.
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return {};
  }
  return dialog.selectedFiles().constFirst();
}

namespace {

// The user's own settings of the program: ~/.config/numora/numora.ini, %APPDATA%\numora\numora.ini.
QSettings UserSettings() {
  // IniFormat with UserScope keeps the value in the user's INI file on every platform, not in the
  // native store.
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("numora"),
                   QStringLiteral("numora"));
}

constexpr const char* kLastFolderKey = "output/lastFolder";

}  // namespace

QString OutputDialogs::lastFolder() {
  return UserSettings().value(QLatin1String(kLastFolderKey)).toString();
}

void OutputDialogs::rememberFolder(const QString& folder) {
  // QSettings writes the value out when settings goes out of scope at the end of this function.
  QSettings settings = UserSettings();
  settings.setValue(QLatin1String(kLastFolderKey), folder);
}

QString OfferedPath(OutputDialogs& dialogs, const QString& fileName) {
  QString folder = dialogs.lastFolder();
  // A remembered folder that was removed, or is no longer a folder, falls back to the documents
  // folder. If that location is empty too, the home folder is used.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  }
  if (folder.isEmpty()) {
    folder = QDir::homePath();
  }
  return QDir(folder).filePath(fileName);
}

QString ChooseOutputFile(OutputDialogs& dialogs, const OutputContext& context, const QString& title,
                         const QString& fileName, const QString& filter, QWidget* parent) {
  QString offered = OfferedPath(dialogs, fileName);
  for (;;) {
    QString file = dialogs.chooseSaveFile(title, offered, filter, parent);
    if (file.isEmpty()) {
      return {};
    }
    // The next dialog opens on the file just refused or declined, not on the first offer.
    offered = file;
    if (!Allowed(context, title, file)) {
      continue;
    }
    const std::string question = ReplaceQuestion(PathOf(file));
    // An empty question means there is nothing to replace. A "no" reopens the dialog.
    if (!question.empty() && !context.host.askYesNo(title.toStdString(), question)) {
      continue;
    }
    // Only a file that passed both checks updates the remembered folder.
    dialogs.rememberFolder(QFileInfo(file).absolutePath());
    return file;
  }
}

bool ChoosePrintTarget(OutputDialogs& dialogs, const OutputContext& context, QPrinter& printer,
                       const PrintChoice& choice, QWidget* parent) {
  // With no printer at all, the job is written as a PDF chosen through the full save loop.
  if (!dialogs.hasPrinter()) {
    QString file = ChooseOutputFile(dialogs, context, choice.pdfTitle, choice.suggestedPdf,
                                    QStringLiteral("PDF (*.pdf)"), parent);
    if (file.isEmpty()) {
      return false;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return true;
  }
  for (;;) {
    if (!dialogs.choosePrinter(printer, choice.title, choice.hasSelection, parent)) {
      return false;
    }
    // A name here means the user chose printing to a file. An empty one is a real printer and
    // needs no guard check.
    const QString file = printer.outputFileName();
    // A refused file has already been told by Allowed, so the loop reopens the print dialog.
    if (file.isEmpty() || Allowed(context, choice.title, file)) {
      return true;
    }
  }
}

}  // namespace numora
