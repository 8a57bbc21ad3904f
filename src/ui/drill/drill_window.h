#pragma once

// The drill window: the status panel with the run clock, time bar and countdown squares,
// the board of one hundred tiles, the target line, the hint panel, the judge button and the
// cover shown while the run is recorded. One window lives for exactly one run, which it owns; at
// the end it records the run, pauses for a second (a step of the event loop, not a wait) and
// hands the finished run and its recording to the evaluation.

#include <functional>

#include "core/app/app_state.h"
#include "core/drill/drill_run.h"
#include "core/records/statistics.h"
#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"
#include "ui/drill/drill_board.h"
#include "ui/drill/drill_status_panel.h"

class QFrame;
class QLabel;
class QTimer;

namespace numora {

class DrillWindow : public FormWidget {
  Q_OBJECT

 public:
  // A run of the session's pupil on the level.
  DrillWindow(AppContext& ctx, int level);
  ~DrillWindow() override;

  // Seeds the random generator and places the panels; runs once, from the constructor.
  void placePanels();
  // Creates the board and starts the run; only the first call does anything.
  void startRun();

  void prepareRun();
  void startClock();
  void showNextProblem();
  void applyJudgement();

  void pressTile(int n);  // tile press
  void judgeAnswer();     // "判定"

  // The keyboard grid: the board takes the focus, arrow keys move a cursor over the tiles
  // (wrapping), Space or Enter presses the tile under it, J judges from anywhere in the window.
  int keyboardCursor() const { return board_->keyboardCursor(); }
  bool boardHasFocus() const { return board_->hasBoardFocus(); }
  void pressCursorTile(int n);

  void runClockTick();       // runClock_, once a second
  void statusRefreshTick();  // statusRefresh_, every ten seconds
  void endRun();             // the end-of-run hand-off
  // Stops the clocks and hides the window; it is deleted once none of its handlers is running,
  // because the hand-off can end the run inside a tick or a click of this window.
  void unload();

  // How long the window stays after the run is recorded, before the evaluation opens.
  static constexpr int kEndPauseMilliseconds = 1000;

  int targetNumber() const { return run_.targetNumber(); }
  int previousTarget() const { return run_.previousTarget(); }
  int divisorCount() const { return run_.divisorCount(); }
  int hintPairsShown() const { return run_.hintPairsShown(); }
  const HintSlots& hints() const { return run_.hints(); }
  // The run's clock, answers and flags, for the tests.
  const DrillRunState& runState() const { return run_.state(); }
  bool runClockActive() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Controls, named by role; each has its role as objectName.
  DrillStatusPanel* statusPanel_ = nullptr;  // status panel
  DrillBoard* board_ = nullptr;              // drill area
  QFrame* recordingCover_ = nullptr;         // end-of-run cover
  QLabel* recordingLabel_ = nullptr;         // "成績記録中"
  QLabel* timeOutLabel_ = nullptr;           // "時間切れ"
  QTimer* runClock_ = nullptr;
  QTimer* statusRefresh_ = nullptr;

  void createControls();
  // After the run was recorded (or could not be): the message, the wait window and the pause.
  void showRecorded(const FinishedRun& run, const RunRecording& recording);
  // Runs next once the end-of-run pause is over.
  void afterEndPause(std::function<void()> next);

  AppContext& ctx_;
  AppState& state_;
  Services& services_;
  bool activated_ = false;
  DrillRun run_;
};

}  // namespace numora
