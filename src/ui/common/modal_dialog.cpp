/*
 * Runs a dialog's own event loop and hands back its result code.
 */
#include "ui/common/modal_dialog.h"

#include <QDialog>

namespace numora {

int RunModal(QDialog& dialog) {
  return dialog.exec();
}

}  // namespace numora
