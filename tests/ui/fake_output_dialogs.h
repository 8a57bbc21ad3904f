#pragma once

// Print and save dialogs that answer as the test says: the print dialog "prints to a file" given
// by the test, the save dialog gives the test's files one after another (then cancels). The folder
// last used is kept here rather than in the user's settings.

#include <QPrinter>
#include <QString>
#include <QStringList>

#include "ui/common/output_dialogs.h"

namespace numora::testing {

class FakeOutputDialogs : public OutputDialogs {
 public:
  bool hasPrinter() override { return printerPresent; }
  bool choosePrinter(QPrinter& printer, const QString& /*title*/, bool /*hasSelection*/,
                     QWidget* /*parent*/) override {
    ++printerAsked;
    if (printerFiles.isEmpty()) {
      return false;  // cancelled
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printerFiles.takeFirst());
    return true;
  }
  QString chooseSaveFile(const QString& title, const QString& suggested, const QString& /*filter*/,
                         QWidget* /*parent*/) override {
    saveTitles << title;
    suggestedFiles << suggested;
    return saveFiles.isEmpty() ? QString() : saveFiles.takeFirst();
  }

  QString lastFolder() override { return folder; }
  void rememberFolder(const QString& f) override { folder = f; }

  QString folder;              // the folder last used
  bool printerPresent = true;  // what hasPrinter answers
  QStringList printerFiles;    // what the print dialog chooses, one per opening
  QStringList saveFiles;       // what the save dialog chooses, one per opening
  int printerAsked = 0;
  QStringList saveTitles;
  QStringList suggestedFiles;
};

}  // namespace numora::testing
