/*
 * Drives a print job one page per event-loop turn. start begins the painter and queues paintNext,
 * which builds and paints page done_, reports progress and requeues itself until all pages are
 * done. It then ends the painter and reports whether the printer errored; with zero pages it
 * finishes at once.
 */
#include "ui/common/page_print_job.h"

#include <QPrinter>
#include <QTimer>
#include <utility>

#include "ui/common/page_painter.h"

namespace numora {

PagePrintJob::PagePrintJob(std::unique_ptr<QPrinter> printer, int pages, MakePage make,
                           QObject* parent)
    : QObject(parent), printer_(std::move(printer)), pages_(pages), make_(std::move(make)) {}

PagePrintJob::~PagePrintJob() {
  if (painter_.isActive()) {
    painter_.end();
  }
}

bool PagePrintJob::start() {
  if (!painter_.begin(printer_.get())) {
    return false;
  }
  QTimer::singleShot(0, this, [this] { paintNext(); });
  return true;
}

void PagePrintJob::paintNext() {
  if (done_ < pages_) {
    // newPage is called only between pages, so no blank page comes first.
    if (done_ > 0) {
      printer_->newPage();
    }
    PaintPage(painter_, make_(done_), PrinterPageArea(*printer_));
    ++done_;
    emit progressed(done_, pages_);
  }
  if (done_ < pages_) {
    QTimer::singleShot(0, this, [this] { paintNext(); });
    return;
  }
  painter_.end();
  emit finished(printer_->printerState() != QPrinter::Error);
}

}  // namespace numora
