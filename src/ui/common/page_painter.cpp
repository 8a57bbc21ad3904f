#include "ui/common/page_painter.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "core/report/page_model.h"
#include "ui/common/form_widget.h"

namespace numora {

namespace {

// The text's baseline below the top of its line, in ems, as the PDF writer places it.
constexpr double kAscent = 0.88;

// A Gothic of fixed pitch: ASCII half an em, Japanese a full em. The IPA font comes first since a
// PDF written by Qt maps its glyphs back to the ideographs rather than to the Kangxi radicals.
QFont PageFont(double pixels) {
  QFont font;
  font.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("MS Gothic"),
                    QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("monospace")});
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace

// Device pixels per point: the page fills the area's width, or its height when the area is
// relatively wider (a portrait page on paper turned to landscape in the print dialog).
double PageScale(const Page& page, const QRectF& area) {
  return std::min(area.width() / page.width, area.height() / page.height);
}

QPointF PagePoint(const Page& page, const QRectF& area, double x, double y) {
  const double scale = PageScale(page, area);
  return {area.left() + x * scale, area.top() + y * scale};
}

void PaintPage(QPainter& painter, const Page& page, const QRectF& area) {
  const double scale = PageScale(page, area);
  auto at = [&](double x, double y) { return PagePoint(page, area, x, y); };
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const PageRect& r : page.rects) {
    const QRectF box(at(r.x, r.y), QSizeF(r.width * scale, r.height * scale));
    if (r.fill) {
      painter.fillRect(box, QColourFromBgr(*r.fill));
    }
    if (r.lineWidth > 0) {
      QPen pen(QColourFromBgr(r.colour));
      pen.setWidthF(r.lineWidth * scale);
      pen.setJoinStyle(Qt::MiterJoin);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(box);
    }
  }
  for (const PageLine& l : page.lines) {
    QPen pen(QColourFromBgr(l.colour));
    pen.setWidthF(l.width * scale);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(at(l.x1, l.y1), at(l.x2, l.y2));
  }
  painter.setPen(Qt::NoPen);
  for (const PageDot& d : page.dots) {
    painter.setBrush(QColourFromBgr(d.colour));
    const double r = d.diameter * scale / 2;
    painter.drawEllipse(at(d.x, d.y), r, r);
  }
  painter.setBrush(Qt::NoBrush);
  for (const PageCross& c : page.crosses) {
    QPen pen(QColourFromBgr(c.colour));
    pen.setWidthF(c.width * scale);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const double r = c.size / 2;
    painter.drawLine(at(c.x - r, c.y - r), at(c.x + r, c.y + r));
    painter.drawLine(at(c.x - r, c.y + r), at(c.x + r, c.y - r));
  }
  for (const PageText& t : page.texts) {
    painter.setFont(PageFont(t.size * scale));
    painter.setPen(QColourFromBgr(t.colour));
    double x = t.x;
    if (t.align != TextAlign::kLeft) {
      const double w = TextWidth(t.text, t.size);
      x -= t.align == TextAlign::kRight ? w : w / 2;
    }
    painter.drawText(at(x, t.y + kAscent * t.size), ToQt(t.text));
  }
  painter.restore();
}

void SetUpPrinterForPages(QPrinter& printer, bool landscape, const QString& title) {
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setFullPage(true);
  printer.setDocName(title);
}

QRectF PrinterPageArea(const QPrinter& printer) {
  return {QPointF(0, 0), printer.pageLayout().fullRectPixels(printer.resolution()).size()};
}

}  // namespace numora
