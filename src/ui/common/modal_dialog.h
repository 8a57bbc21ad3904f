#pragma once

// The one place where a window waits for a dialog. Message boxes, questions and the file and
// print dialogs are modal and give their answer back to the step that asked (a yes or no, a file
// name, a printer), so they run the dialog's own event loop until it is closed (QDialog::exec).
// While it runs, no input reaches the windows beneath it; timers and the steps waiting in the
// event loop (a run clock's tick, another attempt at a held file) still run, and each of them
// checks the state it acts on. The version box and the school's care file chooser need no
// waiting step and open without waiting (QDialog::open with a continuation).
// scripts/check-source.sh allows exec() nowhere else but in src/app's one event loop.

class QDialog;

namespace numora {

// Shows the dialog modally and returns its result when the user has closed it.
int RunModal(QDialog& dialog);

}  // namespace numora
