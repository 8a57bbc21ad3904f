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
#include "core/records/statistics.h"
#include "core/roster/roster.h"
#include "ui/common/form_style.h"
#include "ui/common/step_messages.h"
#include "ui/hub/chart_panel.h"
#include "ui/hub/data_gate_panel.h"
#include "ui/hub/hub_layout.h"

namespace numora {

HubWindow::HubWindow(AppContext& ctx) : ctx_(ctx), state_(ctx.state), services_(ctx.services) {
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
  qApp->installEventFilter(this);
}

HubWindow::~HubWindow() = default;

bool HubWindow::gateShown() const {
  return gatePanel_ != nullptr && gatePanel_->isVisible();
}

void HubWindow::letScreenRepaint() {
  services_.host.ProcessEvents();
}

void HubWindow::refresh() {
  const Busy busy(this);
  const HubListStep first = view_.Refresh();
  updateTeacherControls();
  chartPanel_->setTeacher(IsTeacher(state_.session.pupilName));
  minutesLabel_->setText(
      ToQt(MinutesSinceStartLine(state_.session.pupilStartTime, services_.clock.Timer())));
  resizeTwips(cover_, hub_layout::kCover.width, hub_layout::kCover.height);
  cover_->raise();
  cover_->setVisible(true);
  coverProgress_->setVisible(true);
  letScreenRepaint();
  showListCaptions();

  UnloadNameSelection(ctx_);
  ShowRebuildOutcome(ctx_.windowHost, RebuildStatistics(state_, services_));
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
  buildLists(first);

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
  // No further start request from now on: a key or click queued behind this one arrives while
  // the screen repaints and must not start a second drill.
  cover_->raise();
  cover_->setVisible(true);
  state_.session.currentLevel = level;
  letScreenRepaint();
  StartDrill(ctx_);
}

void HubWindow::startLevelByName(int level) {
  const Busy busy(this);
  if (level < 1 || level > levels() || gateShown() ||
      !columns_[static_cast<size_t>(level - 1)]->startEnabled() || !view_.RequestStart()) {
    return;
  }
  state_.session.currentLevel = level;
  if (StartDrill(ctx_)) {
    UnloadHub(ctx_);
  }
}

void HubWindow::backToNameSelection() {
  const Busy busy(this);
  // Once: a second press (Space on the button, "0") while the screen repaints does nothing.
  if (!view_.ready()) {
    return;
  }
  view_.Leave();
  cover_->raise();
  cover_->setVisible(true);
  letScreenRepaint();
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

bool HubWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget() &&
      scrollListByKey(watched, static_cast<QKeyEvent*>(event))) {
    return true;
  }
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    // Each key press once: at the widget with the focus, or at the form when nothing has it.
    QWidget* focus = QApplication::focusWidget();
    const bool first = focus != nullptr ? w == focus : w == this;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto modifiers =
        key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    if (first && w->window() == this && modifiers == Qt::NoModifier && !key->text().isEmpty()) {
      if (handleTypedKey(key->text())) {
        return true;
      }
    }
  }
  return FormWidget::eventFilter(watched, event);
}

void HubWindow::unload() {
  view_.Leave();
  unloadWhenIdle();
}

void HubWindow::closeEvent(QCloseEvent* event) {
  view_.Leave();
  if (handlerRunning()) {
    // Closed while a handler lets messages be processed: delete it once the handler returns.
    event->ignore();
    unload();
    return;
  }
  FormWidget::closeEvent(event);
}

void HubWindow::chooseView(HubViewKind kind) {
  if (handlerRunning()) {
    // Checked while another handler lets the screen repaint (the view buttons stay enabled
    // during a rebuild): the lists are built for it once that handler has returned.
    QTimer::singleShot(0, this, [this, kind] { chooseView(kind); });
    return;
  }
  const Busy busy(this);
  const KeepFocus keep(this);
  runViewStep(view_.ChooseView(kind));
}

void HubWindow::runViewStep(const HubViewStep& step) {
  chartButton_->setVisible(false);
  chartPanel_->setVisible(false);
  backButton_->setEnabled(false);
  setStartButtonsEnabled(false);
  setListsVisible(false);
  showListCover();
  letScreenRepaint();
  showListCaptions();
  periodBox_->setVisible(false);
  if (step.personalRuns) {
    chartButton_->setVisible(true);
    showPersonalRuns();
  } else if (step.list.has_value()) {
    buildLists(*step.list);
  }
}

void HubWindow::showPersonalRuns() {
  chartPanel_->prepare();
  listTitleLabel_->setText(QStringLiteral("個人別ﾀｲﾑ"));
  resetColumnHeads();
  const std::string filter = gradeFilterBox_->currentText().toStdString();
  const std::vector<std::vector<std::string>> lists = chartPanel_->personalRunLists(filter);
  for (int level = 1; level <= levels() && level < static_cast<int>(lists.size()); ++level) {
    ScoreList list;
    for (const std::string& line : lists[static_cast<size_t>(level)]) {
      list.rows.push_back({state_.session.currentPupil, line, std::nullopt});
    }
    columns_[static_cast<size_t>(level - 1)]->showList(list);
    ++listBuilds_;
  }
  listCover_->setVisible(false);
  showLevelAvailability();
  setListsVisible(true);
  backButton_->setEnabled(true);
}

void HubWindow::openChart() {
  const Busy busy(this);
  chartPanel_->setListOptions(gradeFilterBox_->currentText().toStdString(),
                              static_cast<int>(view_.ranking()));
  chartPanel_->openForCurrentPupil();
}

void HubWindow::chooseList(HubListButton button) {
  if (handlerRunning()) {
    QTimer::singleShot(0, this, [this, button] { chooseList(button); });
    return;
  }
  const Busy busy(this);
  const KeepFocus keep(this);
  buildLists(view_.ChooseList(button));
}

void HubWindow::buildLists(const HubListStep& step) {
  backButton_->setEnabled(false);
  setStartButtonsEnabled(false);
  setListsVisible(false);
  showListCover();
  periodBox_->setVisible(false);
  listChoicePanel_->setEnabled(false);
  letScreenRepaint();
  listTitleLabel_->setText(ToQt(step.title));
  resetColumnHeads();
  listCoverProgress_->setRange(0, std::max(1, levels()));
  // The rankings are built level by level; the covers' bars show how far.
  auto progress = [this](int level) {
    coverProgress_->setValue(std::min(level, coverProgress_->maximum()));
    listCoverProgress_->setValue(level);
    letScreenRepaint();
  };
  ListOptions options;
  options.currentPupil = state_.session.currentPupil;
  options.filterText = gradeFilterBox_->currentText().toStdString();
  const HubLists built =
      BuildHubLists(state_.installation, state_.catalogue, state_.roster, state_.stats, services_,
                    step.list, view_.period(), options, progress);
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
  const Busy busy(this);
  {
    const KeepFocus keep(this);
    runViewStep(view_.Refilter());
  }
  if (levels() >= 1) {
    columns_[0]->startButton()->setFocus();
  }
}

void HubWindow::applyPeriod() {
  const Busy busy(this);
  const std::optional<HubListStep> step = view_.ChoosePeriod(periodBox_->currentIndex() + 1);
  if (step.has_value()) {
    const KeepFocus keep(this);
    buildLists(*step);
  }
}

// ---- Window functions ----

void ShowHub(AppContext& ctx) {
  auto* hub = qobject_cast<HubWindow*>(ctx.hub.data());
  if (hub == nullptr) {
    hub = new HubWindow(ctx);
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
