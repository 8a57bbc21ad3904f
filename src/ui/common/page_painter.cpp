#include "ui/common/page_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include "ui/common/form_widget.h"

namespace numora {

void PaintPage(QPainter& painter, const Page& page, const QRectF& area) {
  const double scale = area.width() / page.width;
  auto at = [&](double x, double y) {
    return QPointF(area.left() + x * scale, area.top() + y * scale);
  };
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const PageRect& r : page.rects) {
    const QRectF rect(at(r.x, r.y), QSizeF(r.width * scale, r.height * scale));
    if (r.fill) {
      painter.fillRect(rect, QColourFromBgr(*r.fill));
    }
    if (r.lineWidth > 0) {
      painter.setPen(QPen(QColourFromBgr(r.colour), r.lineWidth * scale));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(rect);
    }
  }
  for (const PageLine& l : page.lines) {
    painter.setPen(QPen(QColourFromBgr(l.colour), l.width * scale));
    painter.drawLine(at(l.x1, l.y1), at(l.x2, l.y2));
  }
  for (const PageDot& d : page.dots) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColourFromBgr(d.colour));
    const double r = d.diameter * scale / 2;
    painter.drawEllipse(at(d.x, d.y), r, r);
  }
  for (const PageCross& c : page.crosses) {
    painter.setPen(QPen(QColourFromBgr(c.colour), c.width * scale));
    const double h = c.size / 2;
    painter.drawLine(at(c.x - h, c.y - h), at(c.x + h, c.y + h));
    painter.drawLine(at(c.x - h, c.y + h), at(c.x + h, c.y - h));
  }
  QFont font;
  font.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic"),
                    QStringLiteral("MS Gothic")});
  for (const PageText& t : page.texts) {
    font.setPixelSize(std::max(1, static_cast<int>(t.size * scale + 0.5)));
    painter.setFont(font);
    painter.setPen(QColourFromBgr(t.colour));
    const QString text = ToQt(t.text);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    QPointF top = at(t.x, t.y);
    if (t.align == TextAlign::kCentre) {
      top.rx() -= width / 2;
    } else if (t.align == TextAlign::kRight) {
      top.rx() -= width;
    }
    // The text's line begins at its top: the baseline lies one ascent below.
    painter.drawText(QPointF(top.x(), top.y() + metrics.ascent()), text);
  }
  painter.restore();
}

}  // namespace numora
