#include "ui/drill/drill_board.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "core/app/pupil_screen_texts.h"
#include "ui/drill/board_accessibility.h"
#include "ui/drill/drill_layout.h"
#include "ui/drill/drill_status_panel.h"

namespace numora {

namespace layout = drill_layout;

namespace {

bool IsArrow(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

DrillBoard::DrillBoard(FormWidget& form) : QFrame(&form), form_(form) {
  // Assistive tools learn the board's name and the focused tile from interfaces of their own.
  static const bool accessibleBoard = [] {
    QAccessible::installFactory(BoardAccessibleFactory);
    return true;
  }();
  (void)accessibleBoard;
  setObjectName(QStringLiteral("drillBoard"));
  SetBackColour(this, layout::kDrillColour);
  // The board's keyboard grid: the drill area holds the focus for the tiles (a pressed tile is
  // disabled and could not hold it). Tab reaches it; a click on its background still gives the
  // focus to "判定".
  setFocusPolicy(Qt::TabFocus);

  targetLabel_ = MakeLabel(form_, this, layout::kTargetNumber);
  SetBackColour(targetLabel_, layout::kLightYellow);
  targetLabel_->setFrameShape(QFrame::Box);
  instructionLabel_ = MakeLabel(form_, this, layout::kInstruction);

  hintPanel_ = new QFrame(this);
  hintPanel_->setObjectName(QStringLiteral("hintPanel"));
  SetBackColour(hintPanel_, layout::kHintYellow);
  hintPanel_->setFrameShape(QFrame::Box);
  form_.place(hintPanel_, layout::kHintLeft, layout::kHintTop,
              layout::HintPanelWidth(HintSlots{}.slotCount), layout::kHintHeight);
  hintCaption_ = MakeLabel(form_, hintPanel_, layout::kHintCaption);
  SetBackColour(hintCaption_, layout::kPink);
  hintSlots_.assign(HintSlots::kMaxSlots + 1, nullptr);
  for (int k = 1; k <= HintSlots::kMaxSlots; ++k) {
    const layout::LabelSpec slot{"hintSlot",
                                 "",
                                 layout::kSlotFirstLeft + (k - 1) * layout::kSlotStep,
                                 layout::kSlotTop,
                                 layout::kSlotWidth,
                                 layout::kSlotHeight,
                                 layout::kSlotPoints,
                                 true,
                                 layout::Align::kCentre,
                                 layout::kPlain};
    hintSlots_[static_cast<std::size_t>(k)] = MakeLabel(form_, hintPanel_, slot, k);
    hintSlots_[static_cast<std::size_t>(k)]->setVisible(false);
  }
  hintPanel_->setVisible(false);

  judgeButton_ = new SingleClickButton(QString::fromUtf8(kJudgeCaption), this);
  judgeButton_->setObjectName(QStringLiteral("judgeButton"));
  const layout::Rect judge = layout::kJudgeButton;
  form_.place(judgeButton_, judge.left, judge.top, judge.width, judge.height);
  form_.setFontPoints(judgeButton_, layout::kJudgePoints, true);
  connect(judgeButton_, &QPushButton::clicked, this, &DrillBoard::judgeClicked);
  judgeButton_->installEventFilter(this);
}

void DrillBoard::createTiles() {
  tiles_.assign(101, nullptr);
  for (int n = 1; n <= 100; ++n) {
    const int c = (n - 1) % 10;
    const int r = (n - 1) / 10;
    auto* tile = new BoardTile(QString::number(n), this);
    tile->setObjectName(Indexed("tile", n));
    tile->setAccessibleName(QString::number(n));
    // The keyboard grid draws its cursor on the tiles; the tiles themselves take no focus.
    tile->setFocusPolicy(Qt::NoFocus);
    SetBackColour(tile, layout::kGreen);
    form_.place(tile, layout::kBoardLeft + c * layout::kTileWidth,
                layout::kBoardTop + r * layout::kTileHeight, layout::kTileWidth,
                layout::kTileHeight);
    form_.setFontPoints(tile, layout::kTilePoints, true);
    connect(tile, &QPushButton::clicked, this, [this, n] { emit tileClicked(n); });
    tile->setVisible(true);
    tiles_[static_cast<std::size_t>(n)] = tile;
  }
}

void DrillBoard::openAllTiles() {
  for (std::size_t n = 1; n < tiles_.size(); ++n) {
    tiles_[n]->setEnabled(true);
    SetBackColour(tiles_[n], layout::kGreen);
  }
}

void DrillBoard::markPressed(int n) {
  BoardTile* tile = tiles_[static_cast<std::size_t>(n)];
  tile->setEnabled(false);
  SetBackColour(tile, layout::kWhite);
}

bool DrillBoard::tileOpen(int n) const {
  return n >= 1 && static_cast<std::size_t>(n) < tiles_.size() &&
         tiles_[static_cast<std::size_t>(n)]->isEnabled();
}

void DrillBoard::showProblem(int target, const HintSlots& hints) {
  targetLabel_->setText(QString::number(target));
  for (int k = 1; k <= HintSlots::kMaxSlots; ++k) {
    QLabel* slot = hintSlots_[static_cast<std::size_t>(k)];
    const int value = k <= hints.slotCount ? hints.value[static_cast<std::size_t>(k)] : 0;
    slot->setText(value != 0 ? QString::number(value) : QString());
    slot->setVisible(false);
  }
  // The panel is as wide as the target's slots need (twelve for targets with six pairs).
  form_.resizeTwips(hintPanel_, layout::HintPanelWidth(hints.slotCount), -1);
  hintPanel_->setVisible(false);
}

void DrillBoard::hideHintPanel() {
  hintPanel_->setVisible(false);
}

void DrillBoard::showHintPair(const RevealedSlots& shown) {
  hintPanel_->setVisible(true);
  if (shown.left != 0) {
    hintSlots_[static_cast<std::size_t>(shown.left)]->setVisible(true);
    hintSlots_[static_cast<std::size_t>(shown.right)]->setVisible(true);
  }
  // Painted now: the wrong-answer cue that follows holds the thread until it has played.
  hintPanel_->repaint();
}

void DrillBoard::focusJudgeButton() {
  if (judgeButton_->isVisible()) {
    judgeButton_->setFocus();
  }
}

bool DrillBoard::judgeAvailable() const {
  return judgeButton_->isVisible() && judgeButton_->isEnabled();
}

void DrillBoard::takeKeyboardFocus() {
  setFocus();
  showCursor();
}

void DrillBoard::showCursor() {
  const bool shown = hasBoardFocus();
  for (std::size_t n = 1; n < tiles_.size(); ++n) {
    tiles_[n]->setKeyboardCursor(shown && static_cast<int>(n) == cursor_);
  }
  if (shown && static_cast<std::size_t>(cursor_) < tiles_.size()) {
    // A screen reader announces the tile under the cursor by its accessible name, its number.
    QAccessibleEvent focus(tiles_[static_cast<std::size_t>(cursor_)], QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
  }
}

const BoardTile* DrillBoard::cursorTile() const {
  if (static_cast<std::size_t>(cursor_) >= tiles_.size()) {
    return nullptr;
  }
  const BoardTile* tile = tiles_[static_cast<std::size_t>(cursor_)];
  return tile != nullptr && tile->keyboardCursor() ? tile : nullptr;
}

void DrillBoard::moveCursor(CursorMove move) {
  cursor_ = MoveBoardCursor(cursor_, move);
  if (!hasBoardFocus()) {
    setFocus();
  }
  showCursor();
}

bool DrillBoard::boardKey(QKeyEvent* key) {
  const auto modifiers =
      key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
  if (modifiers != Qt::NoModifier) {
    return false;
  }
  switch (key->key()) {
    case Qt::Key_Left:
      moveCursor(CursorMove::kLeft);
      return true;
    case Qt::Key_Right:
      moveCursor(CursorMove::kRight);
      return true;
    case Qt::Key_Up:
      moveCursor(CursorMove::kUp);
      return true;
    case Qt::Key_Down:
      moveCursor(CursorMove::kDown);
      return true;
    case Qt::Key_Home:
      moveCursor(CursorMove::kRowStart);
      return true;
    case Qt::Key_End:
      moveCursor(CursorMove::kRowEnd);
      return true;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A held key presses once: its repeats would be wrong answers on a pressed tile's
      // neighbours or a second judgement. A pressed tile is disabled: the key does nothing
      // there, as a click does nothing.
      if (!key->isAutoRepeat() && tileOpen(cursor_)) {
        emit cursorTilePressed(cursor_);
      }
      return true;
    default:
      return false;
  }
}

void DrillBoard::keyPressEvent(QKeyEvent* event) {
  // Keys the board has the focus for; a key that "判定" leaves passes the board on its way up
  // to the window.
  if (hasBoardFocus() && boardKey(event)) {
    return;
  }
  QFrame::keyPressEvent(event);
}

void DrillBoard::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  showCursor();
}

void DrillBoard::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  showCursor();
}

void DrillBoard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    focusJudgeButton();
  }
  QFrame::mouseReleaseEvent(event);
}

bool DrillBoard::eventFilter(QObject* watched, QEvent* event) {
  // Arrows on "判定" go back to the board where the cursor was.
  if (watched == judgeButton_ && event->type() == QEvent::KeyPress &&
      IsArrow(static_cast<QKeyEvent*>(event)->key())) {
    setFocus();
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

}  // namespace numora
