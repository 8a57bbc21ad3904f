#include "ui/drill/board_accessibility.h"

#include <QAccessibleWidget>
#include <QString>

#include "ui/drill/board_tile.h"
#include "ui/drill/drill_board.h"

namespace numora {

namespace {

// A tile: a button named by its number, focused while the board's keyboard cursor is on it.
class BoardTileAccessible : public QAccessibleWidget {
 public:
  explicit BoardTileAccessible(BoardTile* tile) : QAccessibleWidget(tile, QAccessible::Button) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = tile()->accessibleName();
      return name.isEmpty() ? tile()->text() : name;
    }
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.focusable = true;
    // The cursor is drawn only while the board has the keyboard focus.
    s.focused = tile()->keyboardCursor();
    return s;
  }

  QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }

  void doAction(const QString& action) override {
    // A short animated click, as for any button pressed through the interface.
    if (action == QAccessibleActionInterface::pressAction() && tile()->isEnabled()) {
      tile()->animateClick();
    }
  }

  QStringList keyBindingsForAction(const QString& /*action*/) const override { return {}; }

 private:
  BoardTile* tile() const { return static_cast<BoardTile*>(object()); }
};

// The board: named, and its focused child the tile under the keyboard cursor.
class DrillBoardAccessible : public QAccessibleWidget {
 public:
  explicit DrillBoardAccessible(DrillBoard* board)
      : QAccessibleWidget(board, QAccessible::Grouping) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      return QString::fromUtf8(kBoardAccessibleName);
    }
    if (t == QAccessible::Description) {
      return QString::fromUtf8(kBoardAccessibleDescription);
    }
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.focusable = true;
    return s;
  }

  QAccessibleInterface* focusChild() const override {
    if (const BoardTile* tile = board()->cursorTile()) {
      return QAccessible::queryAccessibleInterface(const_cast<BoardTile*>(tile));
    }
    return QAccessibleWidget::focusChild();
  }

 private:
  DrillBoard* board() const { return static_cast<DrillBoard*>(object()); }
};

}  // namespace

QAccessibleInterface* BoardAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("numora::BoardTile")) {
    if (auto* tile = qobject_cast<BoardTile*>(object)) {
      return new BoardTileAccessible(tile);
    }
  }
  if (className == QLatin1String("numora::DrillBoard")) {
    if (auto* board = qobject_cast<DrillBoard*>(object)) {
      return new DrillBoardAccessible(board);
    }
  }
  return nullptr;
}

}  // namespace numora
