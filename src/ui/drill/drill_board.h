#pragma once

// The drill area below the status panel: the target line, the hint panel, the board of
// one hundred tiles and the judge button, with the board's keyboard grid. The area says what the
// pupil pressed; the drill window decides what it means.

#include <QFrame>
#include <vector>

#include "core/drill/board_cursor.h"
#include "core/drill/problems.h"
#include "ui/common/form_widget.h"
#include "ui/drill/board_tile.h"

class QLabel;

namespace numora {

class DrillBoard : public QFrame {
  Q_OBJECT

 public:
  explicit DrillBoard(FormWidget& form);

  // Creates the hundred tiles; called once, when the run starts.
  void createTiles();
  void openAllTiles();
  void markPressed(int n);  // a pressed divisor: white and disabled
  bool tileOpen(int n) const;
  // The target number and the hint slots of a new problem, the slots and the panel hidden.
  void showProblem(int target, const HintSlots& hints);
  void hideHintPanel();
  // The panel and one more pair of slots after a wrong answer, painted at once.
  void showHintPair(const RevealedSlots& shown);

  // Focus: "判定" after a press; the board itself for the keyboard grid.
  void focusJudgeButton();
  bool judgeAvailable() const;
  bool hasBoardFocus() const { return hasFocus(); }
  void takeKeyboardFocus();
  int keyboardCursor() const { return cursor_; }
  // The tile the keyboard cursor is drawn on (the board has the focus), or nullptr.
  const BoardTile* cursorTile() const;
  void moveCursor(CursorMove move);

 signals:
  void tileClicked(int n);
  void cursorTilePressed(int n);  // Space or Enter on the open tile under the keyboard cursor
  void judgeClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool boardKey(QKeyEvent* key);
  void showCursor();

  FormWidget& form_;
  QLabel* targetLabel_ = nullptr;             // target number
  QLabel* instructionLabel_ = nullptr;        // "の約数を押しなさい"
  QFrame* hintPanel_ = nullptr;               // hint panel
  QLabel* hintCaption_ = nullptr;             // "ヒント"
  std::vector<QLabel*> hintSlots_;            // hint slots 1..HintSlots::kMaxSlots
  std::vector<BoardTile*> tiles_;             // 1..100 once created (0 unused)
  SingleClickButton* judgeButton_ = nullptr;  // "判定"
  int cursor_ = 1;                            // the tile under the keyboard cursor
};

}  // namespace numora
