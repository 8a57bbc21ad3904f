#pragma once

// How the core's time chart is painted: one page of its display list into an area of any paint
// device (the chart panel's drawing surface, a printer page), and the drawing surface itself.

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include "core/hub/chart_model.h"
#include "core/installation/level_catalogue.h"
#include "ui/common/form_widget.h"

class QPainter;

namespace numora {

// Paints one page of a chart into area (device pixels) of the painter's device. pixelsPerPoint
// turns the chart's point sizes into device pixels (96 / 72 on a screen at scale 1, the
// resolution / 72 on a printer).
void PaintChartPage(QPainter& painter, const Chart& chart, int page, const QRectF& area,
                    double pixelsPerPoint);

// Where a chart page's item lands in area: the same mapping the painter uses, for tests.
QPointF ChartPagePoint(const ChartBand& band, double x, double y, bool fromPageTop,
                       const QRectF& area);

// The drawing surface: paints the last page of the chart it is given.
class ChartSurface : public QWidget {
  Q_OBJECT

 public:
  ChartSurface(FormWidget& form, const LevelCatalogue& catalogue, QWidget* parent);
  void showChart(const Chart& chart);
  void clearChart();
  const Chart& chart() const { return chart_; }
  // The page the surface shows (a fourth level clears the picture and starts again at the top).
  int shownPage() const { return chart_.pages > 0 ? chart_.pages - 1 : 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FormWidget& form_;
  const LevelCatalogue& catalogue_;  // the title and level names of the description
  Chart chart_;
};

}  // namespace numora
