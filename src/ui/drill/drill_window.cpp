/*
 * Runs one drill on screen. The constructor builds the status panel, the board, the end-of-run
 * cover and two timers, and startRun then prepares the run, starts its clock and shows the first
 * problem. Board signals for tile clicks, cursor presses and the judge button go through
 * pressTile, pressCursorTile and judgeAnswer to the DrillRun, and its answers decide what the
 * board and status panel show. applyJudgement then moves to the next problem, ends the run or
 * applies a penalty, while the one-second run clock drives the time bar and countdown squares and
 * can end the run on time-out. endRun shows the cover and records a timed run through RetryLater;
 * after the end pause it unloads the window and opens the evaluation, or the menu for an untimed
 * level.
 */
#include "ui/drill/drill_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "core/app/app_state.h"
#include "core/app/app_steps.h"
#include "core/drill/run_numbers.h"
#include "core/installation/sound_cues.h"
#include "core/platform/value.h"
#include "core/records/results_store.h"
#include "core/records/statistics.h"
#include "core/roster/roster.h"
#include "ui/common/retry_later.h"
#include "ui/common/step_messages.h"
#include "ui/drill/drill_layout.h"

namespace numora {

namespace layout = drill_layout;

// run_ is built from the catalogue, the statistics, the session's current pupil and the level.
// ctx_, state_ and services_ are references, so the context must outlive the window.
DrillWindow::DrillWindow(AppContext& ctx, int level)
    : ctx_(ctx),
      state_(ctx.state),
      services_(ctx.services),
      run_(ctx.state.catalogue, ctx.state.stats, ctx.state.session.currentPupil, level,
           ctx.services.random) {
  setObjectName(QStringLiteral("drillWindow"));
  // Qt deletes the window once it has closed, so nothing holds on to the object created by
  // StartDrill.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(ToQt(state_.catalogue.title));
  setBackColour(layout::kDrillColour);
  // The controls must exist before placePanels positions them and starts statusRefresh_.
  createControls();
  placePanels();
}

DrillWindow::~DrillWindow() = default;

bool DrillWindow::runClockActive() const {
  return runClock_->isActive();
}

void DrillWindow::createControls() {
  statusPanel_ = new DrillStatusPanel(*this);
  board_ = new DrillBoard(*this);
  // Each board signal is forwarded to a window handler, and each of those handlers opens with its
  // own Busy.
  connect(board_, &DrillBoard::tileClicked, this, [this](int n) { pressTile(n); });
  connect(board_, &DrillBoard::cursorTilePressed, this, [this](int n) { pressCursorTile(n); });
  connect(board_, &DrillBoard::judgeClicked, this, [this] { judgeAnswer(); });

  // The cover spans the whole form and stays hidden until endRun, which shows exactly one of its
  // two labels.
  recordingCover_ = new QFrame(this);
  recordingCover_->setObjectName(QStringLiteral("recordingCover"));
  SetBackColour(recordingCover_, layout::kCoverColour);
  recordingLabel_ = MakeLabel(*this, recordingCover_, layout::kRecording);
  timeOutLabel_ = MakeLabel(*this, recordingCover_, layout::kTimeOut);
  recordingCover_->setVisible(false);

  runClock_ = new QTimer(this);
  runClock_->setObjectName(QStringLiteral("runClock"));
  // The timer ticks once a second but is not started here; only startClock starts it.
  runClock_->setInterval(1000);
  connect(runClock_, &QTimer::timeout, this, [this] { runClockTick(); });
  statusRefresh_ = new QTimer(this);
  statusRefresh_->setObjectName(QStringLiteral("statusRefresh"));
  // The minutes since the pupil started change once a minute, so a redraw every ten seconds keeps
  // the shown value at most ten seconds late.
  statusRefresh_->setInterval(10000);
  connect(statusRefresh_, &QTimer::timeout, this, [this] { statusRefreshTick(); });
}

// ---- Load and activation ----

void DrillWindow::placePanels() {
  // The generator is seeded from the clock timer before startRun, so the draws made through
  // services.random during the run differ between windows.
  services_.random.Seed(services_.clock.Timer());
  place(statusPanel_, 0, 0, layout::kFormWidth, layout::kStatusHeight);
  place(recordingCover_, 0, 0, layout::kFormWidth, layout::kFormHeight);
  // The status panel fills the top of the form, and the board takes the remaining height below it;
  // the cover lies over both.
  place(board_, 0, layout::kStatusHeight, layout::kFormWidth,
        layout::kFormHeight - layout::kStatusHeight);
  board_->setVisible(true);
  statusRefresh_->start();
}

void DrillWindow::startRun() {
  const Busy busy(this);
  // Only the first call goes on, and activated_ stays true for the window's life, so the tiles and
  // the clock are never created twice.
  if (activated_) {
    return;
  }
  activated_ = true;
  // The tiles must exist before prepareRun and showNextProblem use the board, and the clock is
  // started before the first problem is shown.
  board_->createTiles();
  prepareRun();
  startClock();
  showNextProblem();
  // Ready for the keyboard: the cursor on tile 1, the focus on the board.
  board_->takeKeyboardFocus();
}

void DrillWindow::prepareRun() {
  const int level = run_.level();
  const int pupil = run_.pupil();
  UnloadHub(ctx_);
  UnloadWaitWindow(ctx_);
  // Prepare receives the bar width, and the scale read below comes from run_.state() only after
  // this call, so the order matters.
  run_.Prepare(statusPanel_->timeBarWidth());
  if (run_.TimedLevel()) {
    const LevelStandard& standard = state_.catalogue.standards[static_cast<std::size_t>(level)];
    const double scale = run_.state().timeBarScale;
    // Negative standard times are clamped to 0, so a mark never gets a negative width. For
    // example, a target of 60 at a scale of 100 gives a mark 6000 twips wide.
    statusPanel_->resetTimeBar(std::max(0, standard.targetTime) * scale,
                               std::max(0, standard.minimumTime) * scale);
  }
  statusPanel_->showRunHeader(state_.catalogue.title, TitlePointSize(state_.catalogue.title),
                              TrimSpaces(state_.session.pupilName), state_.installation.schoolName);
  // A level name is read only for indices that IsLevelSlot accepts, which keeps the vector index
  // in range.
  if (IsLevelSlot(level)) {
    statusPanel_->showLevelName(state_.catalogue.levelNames[static_cast<std::size_t>(level)]);
  }
  statusPanel_->showMinutes(MinutesSince(services_.clock.Timer(), state_.session.pupilStartTime));
  const RunNumbers numbers = NextRunNumbers(state_.stats, level, pupil);
  statusPanel_->showRunNumbers(numbers.today);
  // The per-level run number is optional and is shown only when NextRunNumbers supplies one.
  if (numbers.onLevel) {
    statusPanel_->showLevelRunNumber(*numbers.onLevel);
  }
}

void DrillWindow::startClock() {
  run_.Start(services_.clock.Timer());
  // The remaining count starts at 10 on screen; every later value comes from
  // run_.RemainingProblems().
  statusPanel_->showRemaining(10);
  runClock_->start();
}

// ---- Problems and answers ----

void DrillWindow::showNextProblem() {
  const Busy busy(this);
  const NextProblem next = run_.ShowNextProblem();
  // kIgnored leaves the board as it is. kNoTarget opens the tiles but has no target or hints to
  // show.
  if (next == NextProblem::kIgnored) {
    return;
  }
  board_->openAllTiles();
  if (next == NextProblem::kNoTarget) {
    return;
  }
  board_->showProblem(run_.targetNumber(), run_.hints());
}

void DrillWindow::pressTile(int n) {
  const Busy busy(this);
  // The hint panel is hidden on every press, even one that the run then ignores.
  board_->hideHintPanel();
  const TilePress press = run_.PressTile(n);
  if (press == TilePress::kIgnored) {
    return;
  }
  // Any accepted press moves the focus to the judge button. kPressed only marks the tile, while
  // kWrong is judged at once through applyJudgement, without a judge click.
  board_->focusJudgeButton();
  if (press == TilePress::kPressed) {
    board_->markPressed(n);
  } else if (press == TilePress::kWrong) {
    applyJudgement();
  }
}

void DrillWindow::judgeAnswer() {
  const Busy busy(this);
  if (!run_.Accepting()) {
    return;
  }
  // applyJudgement chooses its branch from run_.state().judgeResult, not from this return value.
  if (run_.Judge() == JudgeResult::kCorrect) {
    ShowCueOutcome(ctx_.windowHost,
                   PlayCueWatched(state_.installation, state_.sound, services_, kCueCorrect));
  }
  applyJudgement();
}

void DrillWindow::pressCursorTile(int n) {
  const Busy busy(this);
  pressTile(n);
  // The press gave "判定" the focus, as a click does; a keyboard pupil goes on on the board.
  if (run_.Accepting() && board_->isVisible()) {
    board_->takeKeyboardFocus();
  }
}

void DrillWindow::applyJudgement() {
  const Busy busy(this);
  // Once the run has stopped accepting answers, a late judgement changes nothing.
  if (!run_.Accepting()) {
    return;
  }
  if (run_.state().judgeResult == JudgeResult::kCorrect) {
    ShowCueOutcome(ctx_.windowHost,
                   PlayCueWatched(state_.installation, state_.sound, services_, kCueCorrect));
    // When the last problem is answered, the clock is stopped before endRun, so no further tick
    // reaches the run during the hand-off.
    const bool complete = run_.CountCorrectAnswer();
    statusPanel_->showRemaining(run_.RemainingProblems());
    if (!complete) {
      showNextProblem();
    } else {
      runClock_->stop();
      endRun();
    }
    return;
  }
  // On a wrong answer, Penalise's result is shown as a hint pair, the board is cleared and
  // reopened, and the remaining count is redrawn.
  board_->showHintPair(run_.Penalise());
  ShowCueOutcome(ctx_.windowHost,
                 PlayCueWatched(state_.installation, state_.sound, services_, kCueWrong));
  run_.ClearBoard();
  board_->openAllTiles();
  statusPanel_->showRemaining(run_.RemainingProblems());
}

// ---- Run clock ----

void DrillWindow::runClockTick() {
  const Busy busy(this);
  const ClockTick tick = run_.Tick(services_.clock.Timer());
  // The squares are updated on every tick, but the elapsed seconds are shown only on timed levels.
  statusPanel_->hideSquares(run_.squares());
  if (run_.TimedLevel()) {
    statusPanel_->showElapsed(tick.elapsed);
  }
  if (!tick.limitReached) {
    // Below the limit, the bar width is elapsed seconds times the scale. For example, 30 s at 100
    // twips a second gives 3000 twips.
    statusPanel_->setElapsedBar(tick.elapsed * run_.state().timeBarScale);
    return;
  }
  statusPanel_->fillElapsedBar();
  // Reaching the limit fills the bar, but the run ends only when TimeOut() returns true.
  if (run_.TimeOut()) {
    runClock_->stop();
    endRun();
  }
}

void DrillWindow::statusRefreshTick() {
  const Busy busy(this);
  statusPanel_->showMinutes(MinutesSince(services_.clock.Timer(), state_.session.pupilStartTime));
}

// ---- End of the run ----

void DrillWindow::endRun() {
  const Busy busy(this);
  // If BeginHandOff refuses, the cover is not shown and nothing is recorded.
  if (!run_.BeginHandOff()) {
    return;
  }
  const bool timedOut = run_.state().timedOut;
  recordingCover_->setVisible(true);
  recordingCover_->raise();
  // Exactly one of the two cover labels shows, chosen by whether the run timed out.
  recordingLabel_->setVisible(!timedOut);
  timeOutLabel_->setVisible(timedOut);
  // Painted now: storing the run keeps the thread.
  recordingCover_->repaint();
  if (!run_.TimedLevel()) {
    // Nothing is recorded for an untimed level: back to the menu after the same pause.
    afterEndPause([this] {
      unload();
      ShowHub(ctx_, HubEntryOf(state_.session));
    });
    return;
  }
  runClock_->stop();
  // Both lambdas capture finished by value, so the finished run survives this call for as long as
  // RetryLater keeps retrying.
  const FinishedRun finished = run_.Finish();
  // Another program copy holding the results file is waited out by later attempts; the run's
  // flags refuse every press, key and tick meanwhile.
  RetryLater(
      ctx_, *this, kWriterRetry,
      [this, finished](Services& services) { return RecordRun(state_, services, finished); },
      [this, finished](const RunRecording& recording) { showRecorded(finished, recording); });
}

void DrillWindow::showRecorded(const FinishedRun& run, const RunRecording& recording) {
  const Busy busy(this);
  // A run that could not be stored still goes on to the evaluation, after the failure message has
  // been shown.
  if (!recording.stored) {
    ctx_.windowHost.showMessage(kUnstoredRunTitle, recording.failure);
  }
  ShowWaitWindow(ctx_);
  afterEndPause([this, run, recording] {
    unload();
    ShowEvaluation(ctx_, run, recording);
  });
}

void DrillWindow::afterEndPause(std::function<void()> next) {
  // The pause is a step on ctx_.steps tied to this window, and next runs inside a Busy like every
  // other handler of the window.
  ctx_.steps.runAfter(kEndPauseMilliseconds, this, [this, next = std::move(next)] {
    const Busy busy(this);
    next();
  });
}

void DrillWindow::unload() {
  runClock_->stop();
  statusRefresh_->stop();
  // The run is over: the next drill may start even before this window is deleted.
  if (ctx_.drill == this) {
    ctx_.drill = nullptr;
  }
  unloadWhenIdle();
}

void DrillWindow::closeEvent(QCloseEvent* event) {
  if (run_.state().runEnding && !unloading()) {
    // Closed while the run is recorded or in the pause after it: the hand-off goes on and
    // unloads the window itself before the evaluation (or the menu) opens.
    event->ignore();
    return;
  }
  if (handlerRunning()) {
    // Closed while a handler shows a message box: deleted once the handler has returned.
    event->ignore();
    unload();
    return;
  }
  // On a normal close, both timers are stopped before the base class handles the event.
  runClock_->stop();
  statusRefresh_->stop();
  FormWidget::closeEvent(event);
}

void DrillWindow::keyPressEvent(QKeyEvent* event) {
  // J judges wherever the focus is in the window (the caption "判定" has no room for an access
  // key); arrows from anywhere bring the focus back to the board.
  const auto modifiers =
      event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
  if (modifiers == Qt::NoModifier && event->key() == Qt::Key_J) {
    // Auto-repeat is dropped so that holding J judges only once. J is consumed even when judging
    // is not available.
    if (!event->isAutoRepeat() && board_->judgeAvailable()) {
      judgeAnswer();
    }
    return;
  }
  if (modifiers == Qt::NoModifier &&
      (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
       event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
      board_->isVisible()) {
    board_->takeKeyboardFocus();
    return;
  }
  FormWidget::keyPressEvent(event);
}

// ---- Window function ----

bool StartDrill(AppContext& ctx, int level) {
  // One drill at a time: a request while a drill window exists is refused.
  if (ctx.drill) {
    return false;
  }
  AppState& state = ctx.state;
  // A level with no targets is refused before any window is built. The message names the level, or
  // uses "レベル" followed by its number when the name is empty or the level has no slot.
  if (TargetList(level).empty()) {
    std::string name = IsLevelSlot(level)
                           ? state.catalogue.levelNames[static_cast<std::size_t>(level)]
                           : std::string();
    if (name.empty()) {
      name = "レベル" + std::to_string(level);
    }
    ctx.windowHost.showMessage(
        "注意", "「" + name + "」には問題が用意されていません。\nメニューに戻ります。");
    UnloadWaitWindow(ctx);
    ShowHub(ctx, HubEntryOf(state.session));
    return false;
  }
  auto* drill = new DrillWindow(ctx, level);
  // ctx.drill is set before the window is shown, so every other StartDrill call is refused until
  // unload clears it.
  ctx.drill = drill;
  drill->showOnWholeScreen();
  drill->startRun();
  return true;
}

}  // namespace numora
