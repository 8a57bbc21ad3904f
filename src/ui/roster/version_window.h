#pragma once

// The version box: a small modal window over the selection screen with the program's
// title, its three-part version, the maker's name and a line of text.

#include <QDialog>
#include <QLabel>
#include <functional>

#include "ui/common/app_context.h"

class QFrame;
class QPushButton;

namespace numora {

class VersionWindow : public QDialog {
  Q_OBJECT

 public:
  // scale: the selection screen's scale, so that the box keeps its size beside it.
  VersionWindow(AppContext& ctx, QWidget* parent, double scale = 1.0);
  ~VersionWindow() override;

  // Fills the labels: title, version, maker and the fixed line.
  void fillLabels();
  void closeBox();  // "O.K."

  // Size of the box in twips.
  static constexpr int kWidthTwips = 6600;
  static constexpr int kHeightTwips = 4200;

 private:
  // Controls, named by role; each has its role as objectName.
  QFrame* decorFrame_ = nullptr;    // decorative frame
  QLabel* titleLabel_ = nullptr;    // title
  QLabel* versionLabel_ = nullptr;  // "Version" and the version number
  QLabel* makerLabel_ = nullptr;    // maker
  QLabel* aboutLabel_ = nullptr;    // a line about the program
  QPushButton* okButton_ = nullptr;

  void place(QWidget* w, int left, int top, int width, int height, double points, bool bold);

  AppContext& ctx_;
  double scale_;
};

// "Version" followed by the program's major, minor and revision numbers.
QString VersionLabelText();

// Opens the version box, modal, centred over the given window, and returns; closed runs once the
// box has been closed (no event loop waits for it).
void ShowVersionBox(AppContext& ctx, QWidget* over, double scale, std::function<void()> closed);

}  // namespace numora
