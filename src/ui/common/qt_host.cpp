/*
 * Implements the host services with Qt: message boxes run through RunModal over the active window
 * with Japanese button texts, detached processes go through QProcess, and the program ends through
 * the unload hook and an immediate exit.
 */
#include "ui/common/qt_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "ui/common/modal_dialog.h"

namespace numora {

// Declining at once makes the core return a conflict as a value rather than block this thread.
bool QtHost::Wait(double /*seconds*/) {
  return false;
}

void QtHost::showMessage(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok, QApplication::activeWindow());
  RunModal(box);
}

bool QtHost::askYesNo(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(title),
                  QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                  QApplication::activeWindow());
  box.button(QMessageBox::Yes)->setText("はい");
  box.button(QMessageBox::No)->setText("いいえ");
  // Any answer but Yes counts as no.
  return RunModal(box) == QMessageBox::Yes;
}

bool QtHost::askOkCancel(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(title),
                  QString::fromStdString(text), QMessageBox::Ok | QMessageBox::Cancel,
                  QApplication::activeWindow());
  box.button(QMessageBox::Ok)->setText("OK");
  box.button(QMessageBox::Cancel)->setText("キャンセル");
  // Cancel is the default button, so Enter alone does not confirm.
  box.setDefaultButton(QMessageBox::Cancel);
  return RunModal(box) == QMessageBox::Ok;
}

bool QtHost::startDetached(const std::string& program, const std::vector<std::string>& args,
                           const std::string& workingFolder) {
  QStringList list;
  for (const auto& a : args) {
    list << QString::fromStdString(a);
  }
  return QProcess::startDetached(QString::fromStdString(program), list,
                                 QString::fromStdString(workingFolder));
}

void QtHost::endProgram(int status) {
  // The hook is optional; when it is unset, the program goes straight to the exit.
  if (unloadAllWindows) {
    unloadAllWindows();
  }
  // _Exit runs no atexit handlers or static destructors, so every C stream is flushed first.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace numora
