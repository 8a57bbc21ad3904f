#pragma once

// The desktop's painter of the core's printed pages (core/report/page_model.h): one page of the
// display list onto any paint device, a printer page or an image, in the same places as the PDF
// that numora-data writes. Texts are set in a fixed-pitch Gothic whose characters are as wide as
// the pages measure them (half an em for ASCII and half-width kana, a full em for the others), so
// that right-aligned figures and marks joined in a cell stand where the page model put them.

#include <QRectF>
#include <QString>

#include "core/report/page_model.h"

class QPainter;
class QPrinter;

namespace numora {

// Paints page into area (device pixels), from its top-left corner, the page's points scaled to
// fill the area's width (or its height, when the page would not fit otherwise).
void PaintPage(QPainter& painter, const Page& page, const QRectF& area);

// Where a point of the page (in points from its top-left corner) lands in area.
QPointF PagePoint(const Page& page, const QRectF& area, double x, double y);

// The printer set up for pages of the model: A4 in the orientation given, the paper's whole
// surface as the painting area so that the pages' own margins place everything, and the title as
// the job's name.
void SetUpPrinterForPages(QPrinter& printer, bool landscape, const QString& title);

// The paint area of a printer set up as above: its whole page, in device pixels.
QRectF PrinterPageArea(const QPrinter& printer);

}  // namespace numora
