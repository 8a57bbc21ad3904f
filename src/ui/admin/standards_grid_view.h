#pragma once

// The standards editor's grid as it is drawn: the cells of a StandardsGrid with their yellow
// change marks, the box ("cellEditor") that lies exactly on the current cell and edits it,
// and the frame around the cells that a Shift+Down copy writes. It only draws the grid's state;
// keys pressed in the box and cells clicked go to the editor window, which changes the grid.

#include <QTableWidget>
#include <optional>

#include "core/admin/standards_editor.h"

class QFrame;
class QKeyEvent;
class QLineEdit;

namespace numora {

class StandardsGridView : public QTableWidget {
  Q_OBJECT

 public:
  // The head row and rows visible at once.
  static constexpr int kVisibleRows = 33;

  StandardsGridView(const StandardsGrid& grid, QWidget* parent);

  // The box that edits the current cell (key presses reach the window through its event filter).
  QLineEdit* overlay() const { return overlay_; }
  // Makes one row of cells for every level row of the grid, after a load.
  void makeRows();
  // Cell texts and colours, and the copy frame, as the grid holds them.
  void showCells();
  // Moves the box onto the current cell (scrolling it into view) and gives it the focus; hides it
  // when there is no level row.
  void placeOverlay();
  // The grid's overlay text and caret into the box.
  void showOverlayText();

 signals:
  // A cell was clicked (or double-clicked, to edit inside it): grid row (1 = level 1) and column.
  void cellChosen(int row, int column, bool doubleClick);
  // The box's text was changed other than by a key the window handles (an input method, a paste).
  void overlayEdited(const QString& text, int caret);
  // The caret of the box moved (by the mouse, while the cell is edited inside).
  void caretPlaced(int caret);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sizeColumns();
  void showCopyRange();

  const StandardsGrid& grid_;
  QLineEdit* overlay_ = nullptr;  // the cell editor
  QFrame* copyRange_ = nullptr;   // frames the cells a Shift+Down copy writes
};

// What a key pressed in the box means to the grid: Down with Shift (or Ctrl or Alt) is the cell
// copy, F2 edits inside the cell, keys without an action of their own are Other; Tab and Backtab
// are not the grid's (nullopt: the focus moves on).
std::optional<EditorKey> EditorKeyOf(const QKeyEvent& key);

}  // namespace numora
