#pragma once

// Shared helpers for the window tests: a program state and fake services for one test, and the
// windows' controls found by their role names (objectName) as assistive tools find them.

#include <QObject>
#include <QString>
#include <QtGlobal>

#include "core/app/app_state.h"
#include "support/fakes.h"
#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"

namespace numora::testing {

struct UiFixture {
  AppState state;
  FakeServices fakes;
  AppContext ctx{state, fakes.services, fakes.host};
};

// The control of window named role ("judgeButton"); stops the test program with the missing name
// rather than return nothing.
template <class T>
T* Control(const QObject* window, const QString& role) {
  T* control = window->findChild<T*>(role);
  if (control == nullptr) {
    qFatal("%s has no control %s", qPrintable(window->objectName()), qPrintable(role));
  }
  return control;
}

// A repeated control by its role and index: Control<BoardTile>(drill, "tile", 7) is "tile7".
template <class T, class Index>
T* Control(const QObject* window, const char* role, Index index) {
  return Control<T>(window, Indexed(role, static_cast<int>(index)));
}

}  // namespace numora::testing
