#include "ui/hub/hub_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "core/app/app_steps.h"
#include "core/hub/chart_model.h"
#include "core/hub/hub_figures.h"
#include "core/hub/list_records.h"
#include "core/records/results_store.h"
#include "core/records/statistics.h"
#include "core/roster/roster.h"
#include "ui/common/form_style.h"
#include "ui/common/retry_later.h"
#include "ui/common/step_messages.h"
#include "ui/hub/chart_panel.h"
#include "ui/hub/data_gate_panel.h"
#include "ui/hub/hub_layout.h"

namespace numora {

// Lists built from the records of the last rebuild because another program copy held the file:
// worth building again.
bool HeldUp(const HubLists& built) {
  return HeldUp(built.readFailure);
}

HubWindow::HubWindow(AppContext& ctx, const HubEntry& entry)
    : ctx_(ctx), state_(ctx.state), services_(ctx.services), entry_(entry) {
  setObjectName(QStringLiteral("hubWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(ToQt(state_.catalogue.title));
  setBackColour(state_.installation.seasonColour);
  // Created in this order, which is the order Tab takes and the order they lie on each other.
  createHeader();
  createSelectors();
  // The chart panel, hidden until a chart is drawn; the covers lie above it.
  chartPanel_ = new ChartPanel(*this, ctx_);
  createCovers();
  createColumns();
  cover_->raise();
  // The form sees typed characters before its controls do.
  previewKeys();
}

HubWindow::~HubWindow() = default;

bool HubWindow::gateShown() const {
  return gatePanel_ != nullptr && gatePanel_->isVisible();
}

void HubWindow::whenIdle(std::function<void()> request) {
  if (pending_) {
    queued_.push_back(std::move(request));
    return;
  }
  request();
}

void HubWindow::runQueued() {
  while (!pending_ && !queued_.empty() && !unloading()) {
    const std::function<void()> next = std::move(queued_.front());
    queued_.pop_front();
    next();
  }
}

void HubWindow::refresh() {
  const Busy busy(this);
  if (pending_) {
    // Shown again while a step waits: the refresh follows it.
    queued_.push_back([this] { refresh(); });
    return;
  }
  const HubListStep first = view_.Refresh();
  updateTeacherControls();
  chartPanel_->setTeacher(IsTeacher(state_.session.pupilName));
  minutesLabel_->setText(
      ToQt(MinutesSinceStartLine(state_.session.pupilStartTime, services_.clock.Timer())));
  resizeTwips(cover_, hub_layout::kCover.width, hub_layout::kCover.height);
  cover_->raise();
  cover_->setVisible(true);
  coverProgress_->setVisible(true);
  // Painted before the statistics are read.
  cover_->repaint();
  showListCaptions();

  UnloadNameSelection(ctx_);
  pending_ = true;
  RetryLater(
      ctx_, *this, kScanRetry,
      [this](Services& services) { return RebuildStatistics(state_, services); },
      [this, first](const Result<Notices>& rebuilt) { showRebuilt(first, rebuilt); });
}

void HubWindow::showRebuilt(const HubListStep& first, const Result<Notices>& rebuilt) {
  const Busy busy(this);
  ShowRebuildOutcome(ctx_.windowHost, rebuilt);
  ++statisticsRebuilds_;
  // Today's total is computed where it is shown. It comes from the one rule for today's total
  // runs (TodayTotalRuns) so that the hub, the drill and the evaluation agree.
  todayRunsLabel_->setText(ToQt(TodayTotalRunsLine(TodayTotalRuns(state_.session, state_.stats))));

  coverProgress_->setRange(0, std::max(1, levels()));
  coverProgress_->setValue(0);
  {
    // Selecting the buttons from here must not run their handlers a second time.
    const QSignalBlocker blockList(listButtons_[0]);
    listButtons_[0]->setChecked(true);
    const QSignalBlocker blockView(viewButtons_[1]);
    viewButtons_[1]->setChecked(true);
  }
  chartButton_->setVisible(false);
  chartPanel_->setVisible(false);
  buildLists(first, [this] { finishRefresh(); });
}

void HubWindow::finishRefresh() {
  pupilLabel_->setText(ToQt(PupilLine(state_.session)));
  schoolLabel_->setText(ToQt(SchoolLine(state_.installation, state_.session)));
  titleLabel_->setText(ToQt(state_.catalogue.title));
  setFontPoints(titleLabel_, TitleFontSize(state_.catalogue.title), true);
  for (int level = 1; level <= levels(); ++level) {
    LevelColumn& column = *columns_[static_cast<size_t>(level - 1)];
    column.greyLines();
    column.setFigures(ToQt(TodayFigures(state_.session, state_.stats, level)),
                      ToQt(AllTimeFigures(state_.session, state_.stats, level)));
  }
  cover_->setVisible(false);
  coverProgress_->setVisible(false);
  view_.Ready();
}

void HubWindow::showListCaptions() {
  for (size_t k = 0; k < listButtons_.size(); ++k) {
    listButtons_[k]->setText(ToQt(view_.listCaptions()[k]));
  }
}

void HubWindow::showListCover() {
  listCover_->raise();
  listCover_->setVisible(true);
}

void HubWindow::showLevelAvailability() {
  const LevelAvailability a =
      ComputeLevelAvailability(state_.catalogue, state_.session, state_.stats);
  for (int level = 1; level <= levels(); ++level) {
    const auto i = static_cast<size_t>(level);
    columns_[i - 1]->showAvailability(a.enabled[i], a.overPractised[i]);
  }
  listCover_->raise();
}

void HubWindow::startLevel(int level) {
  const Busy busy(this);
  if (level < 1 || level > levels() || gateShown() ||
      !columns_[static_cast<size_t>(level - 1)]->startEnabled() || !view_.RequestStart()) {
    return;
  }
  // No further start request from now on: a key or click that follows this one must not start
  // a second drill.
  cover_->raise();
  cover_->setVisible(true);
  cover_->repaint();
  StartDrill(ctx_, level);
}

void HubWindow::startLevelByName(int level) {
  const Busy busy(this);
  if (level < 1 || level > levels() || gateShown() ||
      !columns_[static_cast<size_t>(level - 1)]->startEnabled() || !view_.RequestStart()) {
    return;
  }
  if (StartDrill(ctx_, level)) {
    UnloadHub(ctx_);
  }
}

void HubWindow::backToNameSelection() {
  const Busy busy(this);
  // Once: a second press (Space on the button, "0") does nothing.
  if (!view_.ready()) {
    return;
  }
  view_.Leave();
  cover_->raise();
  cover_->setVisible(true);
  cover_->repaint();
  ShowNameSelection(ctx_);
  // The selection screen unloads the hub when it activates; unloading here as well makes sure
  // the hub never stays behind it.
  UnloadHub(ctx_);
}

bool HubWindow::handleTypedKey(const QString& typed) {
  const Busy busy(this);
  if (!view_.ready() || gateShown()) {
    return false;
  }
  const int level = ShortcutLevel(typed.toStdString(), levels());
  if (level == -1) {
    if (!backButton_->isEnabled()) {
      return false;
    }
    backToNameSelection();
    return true;
  }
  if (level == 0) {
    return false;
  }
  startLevel(level);
  return true;
}

bool HubWindow::scrollListByKey(QObject* watched, const QKeyEvent* key) {
  for (LevelColumn* column : columns_) {
    if (column->list() == watched) {
      return column->scrollListByKey(key);
    }
  }
  return false;
}

bool HubWindow::previewKey(QWidget* target, QKeyEvent* key) {
  if (target == QApplication::focusWidget() && scrollListByKey(target, key)) {
    return true;
  }
  // Each key press once: at the widget with the focus, or at the form when nothing has it.
  QWidget* focus = QApplication::focusWidget();
  const bool first = focus != nullptr ? target == focus : target == this;
  const auto modifiers =
      key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
  return first && modifiers == Qt::NoModifier && !key->text().isEmpty() &&
         handleTypedKey(key->text());
}

void HubWindow::unload() {
  view_.Leave();
  unloadWhenIdle();
}

void HubWindow::closeEvent(QCloseEvent* event) {
  view_.Leave();
  if (handlerRunning()) {
    // Closed while a handler shows a message box: deleted once the handler has returned.
    event->ignore();
    unload();
    return;
  }
  FormWidget::closeEvent(event);
}

QPointer<QWidget> HubWindow::focusedControl() const {
  QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && focus->window() == this ? focus : nullptr;
}

void HubWindow::restoreFocus(const QPointer<QWidget>& control) {
  // A rebuild hides or disables the control that started it (the period box is hidden, the list
  // choices disabled), and the focus leaves it; it comes back once the control is shown again.
  if (!control.isNull() && control != QApplication::focusWidget() && control->isVisible() &&
      control->isEnabled() && !isHidden()) {
    control->setFocus();
  }
}

std::string HubWindow::chosenFilter() const {
  const int index = gradeFilterBox_->currentIndex();
  return index >= 0 && index < static_cast<int>(kGradeFilterTexts.size())
             ? kGradeFilterTexts[static_cast<size_t>(index)]
             : kAllGrades;
}

void HubWindow::chooseView(HubViewKind kind) {
  whenIdle([this, kind] {
    const Busy busy(this);
    const QPointer<QWidget> focus = focusedControl();
    runViewStep(view_.ChooseView(kind), [this, focus] { restoreFocus(focus); });
  });
}

void HubWindow::runViewStep(const HubViewStep& step, std::function<void()> then) {
  chartButton_->setVisible(false);
  chartPanel_->setVisible(false);
  backButton_->setEnabled(false);
  setStartButtonsEnabled(false);
  setListsVisible(false);
  showListCover();
  listCover_->repaint();
  showListCaptions();
  periodBox_->setVisible(false);
  if (step.personalRuns) {
    chartButton_->setVisible(true);
    showPersonalRuns(std::move(then));
  } else if (step.list.has_value()) {
    buildLists(*step.list, std::move(then));
  } else if (then) {
    then();
  }
}

void HubWindow::showPersonalRuns(std::function<void()> then) {
  chartPanel_->prepare();
  listTitleLabel_->setText(QStringLiteral("個人別ﾀｲﾑ"));
  resetColumnHeads();
  pending_ = true;
  chartPanel_->readPersonalRunLists(
      chosenFilter(),
      [this, then = std::move(then)](const std::vector<std::vector<std::string>>& lists) {
        const Busy busy(this);
        for (int level = 1; level <= levels() && level < static_cast<int>(lists.size()); ++level) {
          ScoreList list;
          for (const std::string& line : lists[static_cast<size_t>(level)]) {
            list.rows.push_back({entry_.pupil, line, std::nullopt});
          }
          columns_[static_cast<size_t>(level - 1)]->showList(list);
          ++listBuilds_;
        }
        listCover_->setVisible(false);
        showLevelAvailability();
        setListsVisible(true);
        backButton_->setEnabled(true);
        if (then) {
          then();
        }
        pending_ = false;
        runQueued();
      });
}

void HubWindow::openChart() {
  whenIdle([this] {
    const Busy busy(this);
    chartPanel_->setListOptions(chosenFilter(), static_cast<int>(view_.ranking()));
    chartPanel_->openForCurrentPupil();
  });
}

void HubWindow::chooseList(HubListButton button) {
  whenIdle([this, button] {
    const Busy busy(this);
    const QPointer<QWidget> focus = focusedControl();
    buildLists(view_.ChooseList(button), [this, focus] { restoreFocus(focus); });
  });
}

void HubWindow::buildLists(const HubListStep& step, std::function<void()> then) {
  pending_ = true;
  backButton_->setEnabled(false);
  setStartButtonsEnabled(false);
  setListsVisible(false);
  showListCover();
  periodBox_->setVisible(false);
  listChoicePanel_->setEnabled(false);
  listCover_->repaint();
  listTitleLabel_->setText(ToQt(step.title));
  resetColumnHeads();
  listCoverProgress_->setRange(0, std::max(1, levels()));
  // The rankings are built level by level; the covers' bars show how far, repainted as they go.
  auto progress = [this](int level) {
    coverProgress_->setValue(std::min(level, coverProgress_->maximum()));
    listCoverProgress_->setValue(level);
    coverProgress_->repaint();
    listCoverProgress_->repaint();
  };
  ListOptions options;
  options.currentPupil = entry_.pupil;
  options.filterText = chosenFilter();
  RetryLater(
      ctx_, *this, kReaderRetry,
      [this, step, options, progress](Services& services) {
        return BuildHubLists(state_.installation, state_.catalogue, state_.roster, state_.stats,
                             services, step.list, view_.period(), options, progress);
      },
      [this, step, then = std::move(then)](const HubLists& built) {
        const Busy busy(this);
        showLists(step, built);
        if (then) {
          then();
        }
        pending_ = false;
        runQueued();
      });
}

void HubWindow::showLists(const HubListStep& step, const HubLists& built) {
  if (built.readFailure) {
    ctx_.windowHost.showMessage("注意", built.readFailure->message);
  }
  const std::vector<ScoreList>& lists = built.lists;
  for (int level = 1; level <= levels() && level < static_cast<int>(lists.size()); ++level) {
    columns_[static_cast<size_t>(level - 1)]->showList(lists[static_cast<size_t>(level)]);
    ++listBuilds_;
  }
  listChoicePanel_->setEnabled(true);
  periodBox_->setVisible(step.periodShown);
  backButton_->setEnabled(true);
  showLevelAvailability();
  setListsVisible(true);
  listCover_->setVisible(false);
}

void HubWindow::applyGradeFilter() {
  whenIdle([this] {
    const Busy busy(this);
    runViewStep(view_.Refilter(), [this] {
      if (levels() >= 1) {
        columns_[0]->startButton()->setFocus();
      }
    });
  });
}

void HubWindow::applyPeriod() {
  whenIdle([this] {
    const Busy busy(this);
    const std::optional<HubListStep> step = view_.ChoosePeriod(periodBox_->currentIndex() + 1);
    if (step.has_value()) {
      const QPointer<QWidget> focus = focusedControl();
      buildLists(*step, [this, focus] { restoreFocus(focus); });
    }
  });
}

// ---- Window functions ----

void ShowHub(AppContext& ctx, const HubEntry& entry) {
  auto* hub = qobject_cast<HubWindow*>(ctx.hub.data());
  if (hub == nullptr) {
    hub = new HubWindow(ctx, entry);
    ctx.hub = hub;
  }
  hub->showOnWholeScreen();
  hub->activateWindow();
  hub->refresh();
}

void UnloadHub(AppContext& ctx) {
  QWidget* hub = ctx.hub.data();
  if (hub == nullptr) {
    return;
  }
  ctx.hub = nullptr;
  if (auto* form = qobject_cast<HubWindow*>(hub)) {
    form->unload();
  } else {
    hub->close();
  }
}

}  // namespace numora
