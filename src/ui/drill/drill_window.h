#pragma once

// The drill window: the status panel with the run clock, time bar and countdown squares,
// the board of one hundred tiles, the target line, the hint panel, the judge button and the
// cover shown while the run is recorded. One window lives for exactly one run.

#include "core/app/app_state.h"
#include "core/drill/drill_run.h"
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
  explicit DrillWindow(AppContext& ctx);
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
  void waitThenShowEvaluation(double seconds);
  // Stops the clocks and hides the window; it is deleted once none of its handlers is running,
  // because the hand-off can end the run inside a tick or a click of this window.
  void unload();

  int targetNumber() const { return run_.targetNumber(); }
  int previousTarget() const { return run_.previousTarget(); }
  int divisorCount() const { return run_.divisorCount(); }
  int hintPairsShown() const { return run_.hintPairsShown(); }
  const HintSlots& hints() const { return run_.hints(); }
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

  AppContext& ctx_;
  AppState& state_;
  Services& services_;
  bool activated_ = false;
  DrillRun run_;
  RunRecording recording_;  // what storing the run did, handed to the evaluation
};

}  // namespace numora
