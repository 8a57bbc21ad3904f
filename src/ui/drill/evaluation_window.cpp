/*
 * Shows the result of a finished drill run and offers the next step. ShowEvaluation creates the
 * window, stores it in ctx.evaluation and calls showResults. showResults runs only once and
 * rebuilds the statistics through RetryLater, and then showEvaluated fills the labels from
 * Evaluate's result, plays its sound and starts a half-second timer. On the first tick,
 * offerButtons replaces the goal panel with the menu button and, when ButtonsAfterDelay allows it,
 * the retry button. backToMenu and runAgain then leave through unload.
 */
#include "ui/drill/evaluation_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <utility>

#include "core/app/app_steps.h"
#include "core/app/pupil_screen_texts.h"
#include "core/drill/run_numbers.h"
#include "core/installation/sound_cues.h"
#include "core/records/results_store.h"
#include "core/records/statistics.h"
#include "core/roster/roster.h"
#include "ui/common/retry_later.h"
#include "ui/common/step_messages.h"

namespace numora {

namespace {

constexpr unsigned kBackground = 0xE8F8FF;  // cream
constexpr unsigned kTimeBlue = 0x800000;
constexpr unsigned kMessageRed = 0x0000E0;
constexpr unsigned kClearGreen = 0x008000;
constexpr unsigned kGoalPink = 0xC0C0FF;

}  // namespace

// recording is moved into recording_.
EvaluationWindow::EvaluationWindow(AppContext& ctx, const FinishedRun& run, RunRecording recording)
    : ctx_(ctx),
      state_(ctx.state),
      services_(ctx.services),
      run_(run),
      recording_(std::move(recording)) {
  setObjectName(QStringLiteral("evaluationWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(kEvaluationTitle));
  setBackColour(kBackground);
  createControls();
  placeBackground();
}

EvaluationWindow::~EvaluationWindow() = default;

void EvaluationWindow::createControls() {
  background_ = new QLabel(this);
  background_->setObjectName(QStringLiteral("background"));
  SetBackColour(background_, kBackground);

  // label builds every text label the same way: it sets the parent, takes the objectName from
  // role, places the label in canvas units, and sets the font size and weight. The default
  // alignment is left and vertically centred.
  auto label = [this](QWidget* parent, const char* role, const QString& text, int left, int top,
                      int width, int height, double points, bool bold,
                      Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(role));
    l->setAlignment(align);
    place(l, left, top, width, height);
    setFontPoints(l, points, bold);
    return l;
  };
  const Qt::Alignment centre = Qt::AlignCenter;
  // All labels except the clear line and the goal text start empty; showEvaluated fills them once
  // the statistics have been rebuilt.
  titleLabel_ = label(this, "titleLabel", QString(), 1000, 450, 13360, 900, 28, true, centre);
  todayRunsLabel_ = label(this, "todayRunsLabel", QString(), 10500, 1400, 3860, 600, 16, false,
                          Qt::AlignRight | Qt::AlignVCenter);
  levelNameLabel_ = label(this, "levelNameLabel", QString(), 1500, 2150, 3300, 800, 24, true);
  levelRunsLabel_ = label(this, "levelRunsLabel", QString(), 4800, 2150, 7000, 800, 20, false);
  pupilNameLabel_ = label(this, "pupilNameLabel", QString(), 1500, 3150, 12360, 800, 24, true);
  timeLabel_ = label(this, "timeLabel", QString(), 1500, 4150, 12360, 1050, 36, true);
  SetForeColour(timeLabel_, kTimeBlue);
  pointsLabel_ = label(this, "pointsLabel", QString(), 1500, 5350, 12360, 800, 24, false);
  messageLabel_ = label(this, "messageLabel", QString(), 1500, 6350, 12360, 1050, 36, true, centre);
  SetForeColour(messageLabel_, kMessageRed);
  // The message, clear line, goal panel and both buttons start hidden; showEvaluated and
  // offerButtons decide which of them appear.
  messageLabel_->setVisible(false);
  levelClearLabel_ = label(this, "levelClearLabel", QString::fromUtf8(kClearedText), 1500, 7500,
                           12360, 850, 28, true, centre);
  SetForeColour(levelClearLabel_, kClearGreen);
  levelClearLabel_->setVisible(false);

  goalPanel_ = new QFrame(this);
  goalPanel_->setObjectName(QStringLiteral("goalPanel"));
  SetBackColour(goalPanel_, kGoalPink);
  goalPanel_->setFrameShape(QFrame::Box);
  place(goalPanel_, 2000, 8450, 11360, 1050);
  goalLabel_ = label(goalPanel_, "goalLabel", QString::fromUtf8(kGoalText), 100, 100, 11160, 850,
                     28, true, centre);
  goalPanel_->setVisible(false);

  menuButton_ = new QPushButton(QString::fromUtf8(kMenuCaption), this);
  menuButton_->setObjectName(QStringLiteral("menuButton"));
  place(menuButton_, 2500, 9750, 4500, 1300);
  setFontPoints(menuButton_, 24, true);
  menuButton_->setVisible(false);
  connect(menuButton_, &QPushButton::clicked, this, [this] { backToMenu(); });
  againButton_ = new QPushButton(QString::fromUtf8(kAgainCaption), this);
  againButton_->setObjectName(QStringLiteral("againButton"));
  place(againButton_, 8360, 9750, 4500, 1300);
  setFontPoints(againButton_, 24, true);
  againButton_->setVisible(false);
  connect(againButton_, &QPushButton::clicked, this, [this] { runAgain(); });

  buttonsTimer_ = new QTimer(this);
  buttonsTimer_->setObjectName(QStringLiteral("buttonsTimer"));
  // The timer is started only at the end of showEvaluated and is stopped on its first tick, so
  // offerButtons runs once per evaluation.
  buttonsTimer_->setInterval(500);
  connect(buttonsTimer_, &QTimer::timeout, this, [this] { offerButtons(); });
}

void EvaluationWindow::placeBackground() {
  place(background_, 0, 0, kCanvasTwipsWidth, kCanvasTwipsHeight);
  // lower() keeps the full-canvas background beneath every other control.
  background_->lower();
}

void EvaluationWindow::showResults() {
  const Busy busy(this);
  // Only the first call goes on, so the statistics are rebuilt and the results evaluated just
  // once.
  if (activated_) {
    return;
  }
  activated_ = true;
  // Before the rebuild, the level run number is shown from the current statistics; showEvaluated
  // later overwrites it with result_.levelRunsLine.
  if (const std::optional<float> onLevel =
          NextRunNumbers(state_.stats, run_.level, run_.pupil).onLevel) {
    levelRunsLabel_->setText(ToQt(FormatSingle(*onLevel)));
  }
  RetryLater(
      ctx_, *this, kScanRetry,
      [this](Services& services) { return RebuildStatistics(state_, services); },
      [this](const Result<Notices>& rebuilt) { showEvaluated(rebuilt); });
}

void EvaluationWindow::showEvaluated(const Result<Notices>& rebuilt) {
  const Busy busy(this);
  const int level = run_.level;
  ShowRebuildOutcome(ctx_.windowHost, rebuilt);
  // Evaluate reads state_.stats, so it has to come after the rebuild.
  result_ = Evaluate(state_.catalogue, state_.stats, run_, recording_);
  if (result_.cleared) {
    levelClearLabel_->setVisible(true);
    // The goal panel can appear only together with the clear line.
    if (result_.showGoalPanel) {
      goalPanel_->setVisible(true);
    }
  }
  pointsLabel_->setText(ToQt(result_.pointsLine));
  timeLabel_->setText(ToQt(result_.timeLine));
  pupilNameLabel_->setText(ToQt(TrimSpaces(state_.session.pupilName)));
  titleLabel_->setText(ToQt(state_.catalogue.title));
  if (IsLevelSlot(level)) {
    levelNameLabel_->setText(ToQt(state_.catalogue.levelNames[static_cast<std::size_t>(level)]));
  }
  levelRunsLabel_->setText(ToQt(result_.levelRunsLine));
  todayRunsLabel_->setText(ToQt(result_.totalRunsLine));

  if (!result_.message.empty()) {
    messageLabel_->setText(ToQt(result_.message));
    messageLabel_->setVisible(true);
  }
  // Everything above is painted now: each sound below holds the thread until it has played, so
  // no handler of this window runs meanwhile.
  repaint();
  switch (result_.sound) {
    case EvaluationSound::kLevelBest:
      PlayFixedSound(state_.installation, state_.sound, services_, "最高1.wav");
      break;
    case EvaluationSound::kPersonalBest:
      PlayCuePlain(state_.installation, state_.sound, services_, kCuePersonalBest);
      break;
    case EvaluationSound::kNotPassed:
      PlayCuePlain(state_.installation, state_.sound, services_, kCueNotPassed);
      break;
    case EvaluationSound::kNone:
      break;
  }
  // The goal panel is kept only for a cleared run on the final level; otherwise it is hidden here,
  // even if Evaluate asked for it.
  if (result_.cleared && IsFinalLevel(state_.catalogue, level)) {
    if (result_.playGoalSound) {
      PlayFixedSound(state_.installation, state_.sound, services_, "合格.wav");
    }
  } else {
    goalPanel_->setVisible(false);
  }
  // The wait window is removed only after the results are painted and the sounds have played.
  UnloadWaitWindow(ctx_);
  // The buttons come half a second after the last sound has played, so the goal panel is seen
  // while "合格.wav" plays.
  buttonsTimer_->start();
}

void EvaluationWindow::offerButtons() {
  const Busy busy(this);
  // offerButtons replaces the goal panel with the menu button, which takes the focus, and stopping
  // the timer keeps this from running again.
  goalPanel_->setVisible(false);
  menuButton_->setVisible(true);
  menuButton_->setFocus();
  buttonsTimer_->stop();
  const EvaluationButtons buttons =
      ButtonsAfterDelay(state_.catalogue, state_.stats, run_.level, run_.pupil);
  // hideClearLine empties and hides the clear line. Setting clearLineText does not make the label
  // visible, so the new text shows only if the label is already visible.
  if (buttons.hideClearLine) {
    levelClearLabel_->setText(QString());
    levelClearLabel_->setVisible(false);
  }
  if (!buttons.clearLineText.empty()) {
    levelClearLabel_->setText(ToQt(buttons.clearLineText));
  }
  againButton_->setVisible(buttons.showRetry);
}

void EvaluationWindow::backToMenu() {
  const Busy busy(this);
  // The buttons are disabled first, so a second click during the hand-off emits nothing.
  menuButton_->setEnabled(false);
  ShowHub(ctx_, HubEntryOf(state_.session));
  unload();
}

void EvaluationWindow::runAgain() {
  const Busy busy(this);
  menuButton_->setEnabled(false);
  againButton_->setEnabled(false);
  ShowWaitWindow(ctx_);
  unload();
  // StartDrill can refuse, for example while ctx.drill is still set, and for a level without
  // problems it shows its message and the hub itself.
  StartDrill(ctx_, run_.level);
}

void EvaluationWindow::unload() {
  // The timer is stopped so that offerButtons cannot fire on a window that is being unloaded.
  buttonsTimer_->stop();
  unloadWhenIdle();
}

void EvaluationWindow::closeEvent(QCloseEvent* event) {
  // While a handler is running, the close is refused and turned into unload, so the window is
  // deleted only after that handler has returned.
  if (handlerRunning()) {
    event->ignore();
    unload();
    return;
  }
  buttonsTimer_->stop();
  FormWidget::closeEvent(event);
}

void ShowEvaluation(AppContext& ctx, const FinishedRun& run, const RunRecording& recording) {
  auto* w = new EvaluationWindow(ctx, run, recording);
  ctx.evaluation = w;
  // The window is shown full screen before showResults, whose later repaint and sounds rely on it
  // being visible.
  w->showOnWholeScreen();
  w->showResults();
}

}  // namespace numora
