#pragma once

// The pressable parts of the drill board: a button that takes a double-click as one click, and
// the number tile drawn as a flat coloured square.

#include <QPushButton>

namespace numora {

// A button that acts on a single click: the second press of a double-click does nothing, so a
// pupil's double-click is one answer (one wrong answer costs ten seconds and one hint pair once).
class SingleClickButton : public QPushButton {
  Q_OBJECT

 public:
  using QPushButton::QPushButton;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A number tile of the board: a flat coloured square with its number, pressable by mouse, by the
// keyboard grid of the board and through the accessibility interface (its accessible name is its
// number). The tile under the keyboard cursor wears a thick frame while the board has the focus.
class BoardTile : public SingleClickButton {
  Q_OBJECT

 public:
  using SingleClickButton::SingleClickButton;
  void setKeyboardCursor(bool on);
  bool keyboardCursor() const { return keyboardCursor_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool keyboardCursor_ = false;
};

}  // namespace numora
