#pragma once

// Choosing where the windows write a file for the user (a list saved as CSV, a PDF) and which
// printer they print on. Every chosen file goes through the core's guard (output_guard.h) before
// anything is written, and the question whether to replace an existing file is asked in Japanese
// only after the guard allowed it: the toolkit's own overwrite question is turned off.

#include <QString>

#include "core/installation/installation_settings.h"
#include "core/installation/sound_table.h"
#include "ui/common/window_host.h"

class QPrinter;
class QWidget;

namespace numora {

// The dialogs themselves; tests give their own.
class OutputDialogs {
 public:
  virtual ~OutputDialogs() = default;
  // Whether the computer has a printer. Without one, printing goes to a PDF file.
  virtual bool hasPrinter();
  // The print dialog: no page numbers to choose; the selection preselected when there is one,
  // otherwise everything. False when the user cancelled.
  virtual bool choosePrinter(QPrinter& printer, const QString& title, bool hasSelection,
                             QWidget* parent);
  // The save dialog, without the toolkit's overwrite question. Empty when the user cancelled.
  virtual QString chooseSaveFile(const QString& title, const QString& suggested,
                                 const QString& filter, QWidget* parent);
  // The folder this user last saved a file in, kept in the user's own settings file of the program
  // (an INI file, never the registry); empty when there is none yet.
  virtual QString lastFolder();
  virtual void rememberFolder(const QString& folder);
};

// Where a save dialog opens: the folder last used when it still exists, else the user's
// documents folder, with the file name offered.
QString OfferedPath(OutputDialogs& dialogs, const QString& fileName);

// What the guard needs to know and how the user is told.
struct OutputContext {
  const InstallationSettings& installation;
  const SoundTable& sound;
  WindowHost& host;
};

// The file to write: the save dialog (opening at the folder last used, with fileName offered)
// again and again until the user cancels (empty) or chooses a file that the guard allows and,
// when it exists, agrees to replace it. A refusal is shown in a message box with the dialog's
// title before the dialog opens again, as is a "no" to replacing. The chosen file's folder is
// remembered for the next save.
QString ChooseOutputFile(OutputDialogs& dialogs, const OutputContext& context, const QString& title,
                         const QString& fileName, const QString& filter, QWidget* parent);

// How a print job may go out.
struct PrintChoice {
  QString title;         // of the print dialog
  QString pdfTitle;      // of the save dialog when there is no printer
  QString suggestedPdf;  // the file name offered there
  bool hasSelection = false;
};

// Sets the printer up: through the print dialog, or as a PDF file chosen with ChooseOutputFile
// when the computer has no printer. A file that the print dialog names (printing to a file) is
// checked by the guard too; a refused one is told and the dialog opens again. False when the user
// cancelled.
bool ChoosePrintTarget(OutputDialogs& dialogs, const OutputContext& context, QPrinter& printer,
                       const PrintChoice& choice, QWidget* parent);

}  // namespace numora
