#pragma once

// Printed pages of the core's page model drawn with QPainter, on a printer or a PDF file: the
// same texts, lines, frames, dots and crosses the core's PDF writer draws.

#include <QRectF>

#include "core/report/page_model.h"

class QPainter;

namespace numora {

// Draws the page into area (device pixels), its points scaled to the area's width.
void PaintPage(QPainter& painter, const Page& page, const QRectF& area);

}  // namespace numora
