#pragma once

// Printing pages of the core's page model one page per step of the event loop: each step makes
// its page (a pupil's sheet is built when its turn comes) and paints it, then queues the next, so
// that the window shows the progress and stays painted without a nested loop. The printer is the
// job's; painting ends with the last page or when the job is destroyed.

#include <QObject>
#include <QPainter>
#include <functional>
#include <memory>

#include "core/report/page_model.h"

class QPrinter;

namespace numora {

class PagePrintJob : public QObject {
  Q_OBJECT

 public:
  using MakePage = std::function<Page(int index)>;

  PagePrintJob(std::unique_ptr<QPrinter> printer, int pages, MakePage make, QObject* parent);
  ~PagePrintJob() override;

  // Begins the painting and queues the first page; false (nothing queued) when the printer
  // cannot be started.
  bool start();
  const QPrinter& printer() const { return *printer_; }

 signals:
  void progressed(int done, int total);
  // After the last page: ok is false when the printer reported an error.
  void finished(bool ok);

 private:
  void paintNext();

  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
  int pages_;
  int done_ = 0;
  MakePage make_;
};

}  // namespace numora
