#include "ui/drill/board_tile.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace numora {

void SingleClickButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // A button would take the second press as another click: on a wrong tile, or on "判定" before
  // every divisor is pressed, that is a second wrong answer (ten more seconds, another hint pair
  // and cue) for one double-click.
  event->accept();
}

void BoardTile::setKeyboardCursor(bool on) {
  if (keyboardCursor_ != on) {
    keyboardCursor_ = on;
    update();
  }
}

void BoardTile::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, palette().color(QPalette::Button));
  p.setPen(QColor(64, 64, 64));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  if (keyboardCursor_) {
    // A thick black frame with a yellow line inside it: plain on green, white and pink alike.
    const int w = std::max(3, r.height() / 10);
    p.fillRect(QRect(r.left(), r.top(), r.width(), w), Qt::black);
    p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), Qt::black);
    p.fillRect(QRect(r.left(), r.top(), w, r.height()), Qt::black);
    p.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), Qt::black);
    const int inner = std::max(1, w / 3);
    p.setPen(QPen(QColor(255, 220, 0), inner, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const int at = w + inner / 2;
    p.drawRect(r.adjusted(at, at, -at - 1, -at - 1));
  }
  p.setPen(isEnabled() ? QColor(0, 0, 0) : QColor(150, 150, 150));
  p.setFont(font());
  p.drawText(r, Qt::AlignCenter, text());
}

}  // namespace numora
