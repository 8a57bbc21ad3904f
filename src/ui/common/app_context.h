#pragma once

#include <QPointer>
#include <QWidget>

#include "core/app/app_state.h"
#include "core/hub/hub_view_state.h"
#include "core/platform/services.h"
#include "core/records/finished_run.h"
#include "core/records/statistics.h"
#include "ui/common/step_scheduler.h"
#include "ui/common/window_host.h"

namespace numora {

// The program's windows and what they share. Every window is created when it is shown and
// destroyed when it is left; these pointers follow them (QPointer turns null on destruction).
// A window hands the next one what it needs as a value (the hub's entry, the drill's level, the
// finished run and its recording), never through a field of the state.
struct AppContext {
  AppState& state;
  Services& services;
  // Message boxes, questions, starting another program and ending this one.
  WindowHost& windowHost;
  // The windows' later steps (pauses, attempts after a sharing conflict) on the event loop.
  StepScheduler& steps;
  QPointer<QWidget> splash{};
  QPointer<QWidget> waitWindow{};
  QPointer<QWidget> nameSelection{};
  QPointer<QWidget> hub{};
  QPointer<QWidget> drill{};
  QPointer<QWidget> evaluation{};
  QPointer<QWidget> standardsEditor{};
  QPointer<QWidget> resultsBrowser{};
  QPointer<QWidget> classOverview{};
  QPointer<QWidget> schoolCare{};
  // The program (not a test) makes the day's automatic backup once it has set itself up.
  bool automaticBackups = false;
};

// Opening and closing windows. Each function is defined beside the window it opens.
void ShowWaitWindow(AppContext& ctx);  // shows the wait window and paints it
void UnloadWaitWindow(AppContext& ctx);
void ShowNameSelection(AppContext& ctx);  // loads a fresh name selection and shows it
void UnloadNameSelection(AppContext& ctx);
// Shows the hub for its entry (the pupil and the grade filter its lists start with), creating it
// if needed; an existing hub keeps the filter it shows and is refreshed.
void ShowHub(AppContext& ctx, const HubEntry& entry);
void UnloadHub(AppContext& ctx);
// The drill start: opens a fresh drill window for a run of the session's pupil on the level.
// Refused (false) while a drill window exists, so a second request never opens a second drill.
bool StartDrill(AppContext& ctx, int level);
// The evaluation after a run: the finished run and what recording it did (stored or not, the best
// times it set).
void ShowEvaluation(AppContext& ctx, const FinishedRun& run, const RunRecording& recording);
void ShowStandardsEditor(AppContext& ctx);  // from the hub's data-change gate
// A fresh results browser, shown; unloading leaves it (showing the hub is the caller's).
void ShowResultsBrowser(AppContext& ctx);
void UnloadResultsBrowser(AppContext& ctx);
// The class overview, from the hub's data-change gate; leaving it shows a fresh hub.
void ShowClassOverview(AppContext& ctx);
void UnloadClassOverview(AppContext& ctx);
// The school's care (class lists, new year, backups), from the gate; its "戻る" shows the hub.
void ShowSchoolCare(AppContext& ctx);

// Unloads every open window, most recent first.
void UnloadAllWindows(AppContext& ctx);

}  // namespace numora
