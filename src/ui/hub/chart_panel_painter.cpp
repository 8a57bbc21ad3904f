#include "ui/hub/chart_panel_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/installation/level_catalogue.h"
#include "ui/common/form_widget.h"

namespace numora {

namespace {

constexpr unsigned kSurfaceCyan = 0xFFFF80;
constexpr double kScreenPixelsPerPoint = 96.0 / 72.0;

// The IPA Gothic fonts come first: a PDF written by Qt tells a reader which character each glyph
// stands for by the lowest code point that the font maps to it, and fonts that also map the Kangxi
// radicals (as Noto Sans CJK does) to the ideographs' glyphs make 田, 人 and 高 of a saved chart
// copy and search as the radicals ⽥, ⼈ and ⾼. The IPA fonts have no such radicals.
QFont ChartFont(bool cells, double pixels) {
  QFont font;
  if (cells) {
    font.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("MS Gothic"),
                      QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("monospace")});
  } else {
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("MS UI Gothic"),
                      QStringLiteral("Noto Sans CJK JP")});
  }
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  return font;
}

}  // namespace

QPointF ChartPagePoint(const ChartBand& band, double x, double y, bool fromPageTop,
                       const QRectF& area) {
  const double f = area.width() / 2;
  const double c = band.height * area.height();
  const double top = fromPageTop ? 0 : band.top * area.height();
  return {area.left() + x * f, area.top() + top + y * c};
}

void PaintChartPage(QPainter& painter, const Chart& chart, int page, const QRectF& area,
                    double pixelsPerPoint) {
  // Widths are given in screen pixels (0.75 point each).
  const double screenPixel = pixelsPerPoint * 72.0 / 96.0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(area);
  auto draw = [&](const ChartBand& band) {
    for (const ChartLine& l : band.lines) {
      QPen pen(QColourFromBgr(l.colour));
      pen.setWidthF(std::max(1.0, l.width * screenPixel));
      pen.setCapStyle(Qt::RoundCap);
      painter.setPen(pen);
      painter.drawLine(ChartPagePoint(band, l.x1, l.y1, false, area),
                       ChartPagePoint(band, l.x2, l.y2, false, area));
    }
    painter.setPen(Qt::NoPen);
    const double radius = kChartPointWidth * screenPixel / 2;
    for (const ChartPoint& p : band.points) {
      painter.setBrush(QColourFromBgr(p.colour));
      painter.drawEllipse(ChartPagePoint(band, p.x, p.y, false, area), radius, radius);
    }
    painter.setBrush(Qt::NoBrush);
    // A run that ran out of time: a cross on the top edge of the time axis.
    const double half = kChartTimeOutSize * screenPixel / 2;
    QPen cross(QColourFromBgr(kChartTimeOutColour));
    cross.setWidthF(2 * screenPixel);
    cross.setCapStyle(Qt::RoundCap);
    painter.setPen(cross);
    for (const ChartTimeOut& x : band.timeOuts) {
      const QPointF at = ChartPagePoint(band, x.x, x.y, false, area);
      painter.drawLine(at + QPointF(-half, -half), at + QPointF(half, half));
      painter.drawLine(at + QPointF(-half, half), at + QPointF(half, -half));
    }
    for (const ChartText& t : band.texts) {
      const QFont font = ChartFont(t.cells, t.fontSize * pixelsPerPoint);
      painter.setFont(font);
      painter.setPen(QColourFromBgr(t.colour));
      const QFontMetricsF metrics(font, painter.device());
      const QPointF topLeft = ChartPagePoint(band, t.x, t.y, t.fromPageTop, area);
      const QPointF baseline(topLeft.x(), topLeft.y() + metrics.ascent());
      if (t.cells) {
        DrawOnCells(painter, metrics, baseline, ToQt(t.text));
      } else {
        painter.drawText(baseline, ToQt(t.text));
      }
    }
  };
  for (const ChartBand& band : chart.bands) {
    if (band.page == page) {
      draw(band);
    }
  }
  for (const ChartBand& marks : chart.pageMarks) {
    if (marks.page == page) {
      draw(marks);
    }
  }
  painter.restore();
}

// ---- Drawing surface ----

ChartSurface::ChartSurface(FormWidget& form, const LevelCatalogue& catalogue, QWidget* parent)
    : QWidget(parent), form_(form), catalogue_(catalogue) {
  setObjectName(QStringLiteral("chartSurface"));
  setAccessibleName(QStringLiteral("グラフ"));
  SetBackColour(this, kSurfaceCyan);
}

void ChartSurface::showChart(const Chart& chart) {
  chart_ = chart;
  // What a screen reader reads of the picture: the pupil and each level's statistics block.
  QStringList description{ToQt(chart_.pupilName)};
  for (const ChartBand& band : chart_.bands) {
    if (band.page != shownPage()) {
      continue;
    }
    description << ToQt(catalogue_.title + " " +
                        catalogue_.levelNames[static_cast<size_t>(band.level)]);
    for (const std::string& line : band.statistics) {
      description << ToQt(line);
    }
  }
  setAccessibleDescription(description.join(QLatin1Char('\n')));
  update();
}

void ChartSurface::clearChart() {
  chart_ = Chart();
  update();
}

void ChartSurface::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  PaintChartPage(painter, chart_, shownPage(), QRectF(rect()),
                 kScreenPixelsPerPoint * form_.scale());
}

}  // namespace numora
