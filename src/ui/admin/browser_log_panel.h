#pragma once

// The results browser's view of the correction log: every change and deletion, newest first, each
// naming the run by its content (pupil, date, time of day, level, time) and by the record number
// it had then. It lies over the list until "一覧にもどる" (or Escape) closes it.

#include <QFrame>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace numora {

class FormWidget;

class BrowserLogPanel : public QFrame {
  Q_OBJECT

 public:
  BrowserLogPanel(FormWidget& form, QWidget* parent);

  // Shows the lines (already made by the core), or the note that nothing was corrected yet.
  void showLines(const std::vector<std::string>& lines, const std::string& noLog);

 signals:
  void closeRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* heading_ = nullptr;
  QListWidget* lines_ = nullptr;
  QPushButton* closeButton_ = nullptr;  // "一覧にもどる"
};

}  // namespace numora
