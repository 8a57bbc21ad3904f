/*
 * Runs a window's delayed step once through a Qt single-shot timer.
 */
#include "ui/common/step_scheduler.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace numora {

void QtStepScheduler::runAfter(int milliseconds, QObject* context, std::function<void()> step) {
  // A null context falls back to the application object, which ties the step to the application's
  // lifetime.
  QTimer::singleShot(milliseconds, Qt::PreciseTimer,
                     context != nullptr ? context : QCoreApplication::instance(), std::move(step));
}

}  // namespace numora
