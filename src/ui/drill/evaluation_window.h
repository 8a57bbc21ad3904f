#pragma once

// The evaluation window shown after every recorded run: the run's time and points,
// today's counts, the best-time and clear messages with their sounds, and after half a second the
// buttons back to the menu and for another run of the same level.

#include <QLabel>

#include "core/app/app_state.h"
#include "core/drill/evaluation.h"
#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"

class QFrame;
class QPushButton;
class QTimer;

namespace numora {

class EvaluationWindow : public FormWidget {
  Q_OBJECT

 public:
  // The finished run and what storing it did; the window shows a run that was not stored as such.
  EvaluationWindow(AppContext& ctx, const FinishedRun& run, RunRecording recording);
  ~EvaluationWindow() override;

  void placeBackground();
  // Rebuilds the statistics, shows the results and plays the sounds; only the first call acts.
  // While another program copy holds the results file the rebuild is tried again later; the
  // buttons come only after the results.
  void showResults();
  void offerButtons();  // buttonsTimer_, once, 500 ms after the results and sounds
  void backToMenu();    // "メニューへ"
  void runAgain();      // "もう一度"
  // Hides the window; it is deleted once none of its handlers is running.
  void unload();

  const EvaluationResult& result() const { return result_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Controls, named by role; each has its role as objectName.
  QLabel* background_ = nullptr;        // background
  QLabel* titleLabel_ = nullptr;        // title
  QLabel* todayRunsLabel_ = nullptr;    // today's runs over all levels
  QLabel* levelNameLabel_ = nullptr;    // level name
  QLabel* levelRunsLabel_ = nullptr;    // today's runs on this level
  QLabel* pupilNameLabel_ = nullptr;    // pupil name
  QLabel* timeLabel_ = nullptr;         // the run's time
  QLabel* pointsLabel_ = nullptr;       // the run's points
  QLabel* messageLabel_ = nullptr;      // message line
  QLabel* levelClearLabel_ = nullptr;   // "このレベルクリア"
  QFrame* goalPanel_ = nullptr;         // goal panel
  QLabel* goalLabel_ = nullptr;         // "目標レベルクリア。おめでとう！"
  QPushButton* menuButton_ = nullptr;   // "メニューへ"
  QPushButton* againButton_ = nullptr;  // "もう一度"
  QTimer* buttonsTimer_ = nullptr;

  void createControls();
  // The results once the statistics include the run: lines, messages, sounds, the buttons' timer.
  void showEvaluated(const Result<Notices>& rebuilt);

  AppContext& ctx_;
  AppState& state_;
  Services& services_;
  bool activated_ = false;
  FinishedRun run_;
  RunRecording recording_;
  EvaluationResult result_;
};

}  // namespace numora
