#include "ui/roster/name_selection_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/app/app_steps.h"
#include "core/installation/installation.h"
#include "core/installation/sound_cues.h"
#include "core/platform/utf8_text.h"
#include "core/platform/value.h"
#include "core/records/results_store.h"
#include "core/roster/name_list.h"
#include "core/roster/roster.h"
#include "ui/common/form_style.h"
#include "ui/common/retry_later.h"
#include "ui/common/step_messages.h"
#include "ui/roster/version_window.h"

namespace numora {

namespace {

constexpr int kFormWidth = FormWidget::kCanvasTwipsWidth;
constexpr int kFormHeight = FormWidget::kCanvasTwipsHeight;
constexpr const char* kTitleOfNotices = "注意";
// Item data: the characters a click shows as the chosen name.
constexpr int kNameCharsRole = Qt::UserRole + 1;
// The room a line's text leaves beside it (the delegate's margins), and the smallest font the
// list is set in to fit its longest line.
constexpr int kLineMargin = 10;
constexpr int kSmallestListPixels = 8;

}  // namespace

NameSelectionWindow::NameSelectionWindow(AppContext& ctx)
    : ctx_(ctx), state_(ctx.state), services_(ctx.services) {
  setObjectName(QStringLiteral("nameSelectionWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(ToQt(state_.catalogue.title));
  createControls();
  // The window sees typed characters before its controls do; a click on the title opens the
  // version box.
  previewKeys();
  titleLabel_->installEventFilter(this);
}

NameSelectionWindow::~NameSelectionWindow() = default;

void NameSelectionWindow::loadList(std::function<void()> loaded) {
  const Busy busy(this);
  // The season colour behind the window and the cover, which hides the whole window while the
  // list is built.
  const auto season = state_.installation.seasonColour;
  setBackColour(season);
  SetBackColour(cover_, season);
  place(cover_, 0, 0, kFormWidth, kFormHeight);
  cover_->raise();
  cover_->setVisible(true);
  services_.random.Seed(services_.clock.Timer());
  // The window opens on the runs view.
  nameListView_ = kRunsView;
  {
    const QSignalBlocker block(viewChoices_[kRunsView]);
    viewChoices_[kRunsView]->setChecked(true);
  }
  showOnWholeScreen();
  // The cover is painted before the results are read; it takes every click until the list is
  // there, and the window's two keys are safe: "1" finds no name chosen and "0" leaves.
  cover_->repaint();
  showRoster([this, loaded = std::move(loaded)] {
    setFontPoints(titleLabel_, 48, true);
    titleLabel_->setText(ToQt(state_.catalogue.title));
    // The dash line is chosen first: no pupil yet.
    {
      const QSignalBlocker block(nameList_);
      nameList_->setCurrentRow(0);
    }
    chooseLine();
    cover_->setVisible(false);
    if (loaded) {
      loaded();
    }
  });
}

void NameSelectionWindow::resetChoice() {
  const Busy busy(this);
  developmentPanel_->setVisible(state_.installation.developmentLayout);
  // Back to the points view; the list is rebuilt only when that changes the chosen option.
  nameListView_ = kPointsView;
  if (!viewChoices_[kPointsView]->isChecked()) {
    {
      const QSignalBlocker block(viewChoices_[kPointsView]);
      viewChoices_[kPointsView]->setChecked(true);
    }
    chooseView(kPointsView);
  }
  // The filter texts, each once; the box keeps the text it shows.
  const int shown = gradeFilterBox_->currentIndex();
  {
    const QSignalBlocker block(gradeFilterBox_);
    gradeFilterBox_->clear();
    for (const char* text : kGradeFilterTexts) {
      gradeFilterBox_->addItem(QString::fromUtf8(text));
    }
    gradeFilterBox_->setCurrentIndex(std::max(shown, 0));
  }
  // The hub starts with every grade again and is closed; no name is chosen yet.
  hubFilter_ = kAllGrades;
  UnloadHub(ctx_);
  chosenNameLabel_->setText(QString::fromUtf8(kChooseName));
  chosenNameLabel_->setVisible(true);
  cover_->setVisible(false);
}

void NameSelectionWindow::showRoster(std::function<void()> shown) {
  const Busy busy(this);
  if (rosterPending_) {
    queued_.push_back([this, shown = std::move(shown)] { showRoster(shown); });
    return;
  }
  ++listBuilds_;
  // The roster's problems are told once per program run, at its first reading; a roster that
  // can no longer be read (deleted while the program runs) at the next build of the list.
  const bool firstReading = RosterNotReadYet(state_.roster);
  rosterPending_ = true;
  RetryLater(
      ctx_, *this, kScanRetry,
      [this](Services& services) { return RebuildStatistics(state_, services); },
      [this, firstReading, shown = std::move(shown)](const Result<Notices>& rebuilt) {
        const Busy busy(this);
        ShowRebuildOutcome(ctx_.windowHost, rebuilt);
        RosterReading reading;
        const NameList rows =
            BuildNameList(state_, services_, nameListView_, listFilter(), &reading);
        {
          // Filling the list must not count as choosing lines.
          const QSignalBlocker block(nameList_);
          nameList_->clear();
          for (const NameListRow& row : rows) {
            auto* item = new QListWidgetItem(ToQt(row.text), nameList_);
            item->setData(Qt::UserRole, row.pupil);
            item->setData(kNameCharsRole, static_cast<int>(row.nameChars));
            if (row.note) {
              item->setFlags(Qt::ItemIsEnabled);  // read, never chosen
            }
          }
          nameList_->setCurrentRow(0);
        }
        fitListToRows();
        chooseLine();
        const bool unreadableAgain = !reading.fileRead && !unreadableRosterTold_;
        unreadableRosterTold_ = !reading.fileRead;
        if (firstReading || unreadableAgain) {
          const std::string notice = RosterNotice(reading);
          if (!notice.empty()) {
            ctx_.windowHost.showMessage(kTitleOfNotices, notice);
          }
        }
        rosterPending_ = false;
        if (shown) {
          shown();
        }
        while (!rosterPending_ && !queued_.empty() && !unloading()) {
          const std::function<void()> next = std::move(queued_.front());
          queued_.pop_front();
          next();
        }
      });
}

std::string NameSelectionWindow::listFilter() const {
  const int index = gradeFilterBox_->currentIndex();
  return index >= 0 && index < static_cast<int>(kGradeFilterTexts.size())
             ? kGradeFilterTexts[static_cast<size_t>(index)]
             : kAllGrades;
}

void NameSelectionWindow::resizeEvent(QResizeEvent* event) {
  FormWidget::resizeEvent(event);
  fitListToRows();
}

void NameSelectionWindow::fitListToRows() {
  // The list ends under its last whole line rather than halfway through one: its height at
  // this scale, less what a part of a line would take.
  if (nameList_->count() == 0) {
    return;
  }
  resizeTwips(nameList_, -1, -1);
  fitLinesToWidth();
  const int row = nameList_->sizeHintForRow(0);
  const int frame = 2 * nameList_->frameWidth();
  if (row <= 0 || nameList_->height() <= frame + row) {
    return;
  }
  const int rows = (nameList_->height() - frame) / row;
  nameList_->resize(nameList_->width(), frame + rows * row);
}

void NameSelectionWindow::fitLinesToWidth() {
  // Every line whole at any screen size: where the longest line (its half-width cells, as the
  // list draws them) is wider than the list, the list's font is made smaller until it fits.
  size_t cells = 0;
  for (int i = 0; i < nameList_->count(); ++i) {
    cells = std::max(cells, CellWidth(nameList_->item(i)->text().toStdString()));
  }
  const int room = nameList_->width() - 2 * nameList_->frameWidth() -
                   nameList_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - kLineMargin;
  QFont font = nameList_->font();
  while (font.pixelSize() > kSmallestListPixels &&
         QFontMetricsF(font).horizontalAdvance(QLatin1Char('0')) * static_cast<double>(cells) >
             room) {
    font.setPixelSize(font.pixelSize() - 1);
  }
  if (font != nameList_->font()) {
    nameList_->setFont(font);
  }
}

void NameSelectionWindow::chooseView(int index) {
  const Busy busy(this);
  if (index < 0 || index >= static_cast<int>(viewChoices_.size())) {
    return;
  }
  nameListView_ = index;
  showRoster();
}

void NameSelectionWindow::applyGradeFilter() {
  const Busy busy(this);
  hubFilter_ = listFilter();
  showRoster([this] { nameList_->setFocus(); });
}

void NameSelectionWindow::selectLine(bool doubleClick) {
  const QListWidgetItem* item = nameList_->currentItem();
  if (item == nullptr) {
    return;
  }
  if (nameList_->currentRow() == 0) {
    chosenNameLabel_->setText(QString::fromUtf8(kChooseName));
    return;
  }
  if ((item->flags() & Qt::ItemIsSelectable) == 0) {
    return;  // a note line
  }
  chosenPupil_ = item->data(Qt::UserRole).toInt();
  const std::string line = item->text().toStdString();
  chosenNameLabel_->setText(
      ToQt(doubleClick
               ? DoubleClickedLineName(line)
               : ClickedLineName(line, static_cast<size_t>(item->data(kNameCharsRole).toInt()))));
}

void NameSelectionWindow::chooseLine() {
  const Busy busy(this);
  selectLine(false);
}

void NameSelectionWindow::chooseAndConfirmLine() {
  const Busy busy(this);
  selectLine(true);
  confirmName();
}

void NameSelectionWindow::confirmName() {
  const Busy busy(this);
  // A confirmation under way has hidden the button; a second one waits for nothing.
  if (okButton_->isHidden()) {
    return;
  }
  const int pupil = ConfirmedPupil(chosenNameLabel_->text().toStdString(), chosenPupil_);
  if (pupil == 0) {
    ShowCueOutcome(ctx_.windowHost,
                   PlayCueWatched(state_.installation, state_.sound, services_, kCueWrong));
    return;
  }
  state_.session = BeginSession(state_.roster, pupil, services_.clock.Timer(), hubFilter_);
  // The cover is painted before the hub is built. The hidden button refuses a second
  // confirmation.
  okButton_->setVisible(false);
  cover_->raise();
  cover_->setVisible(true);
  cover_->repaint();
  SetUpCatalogue(state_.catalogue);
  ShowHub(ctx_, HubEntryOf(state_.session));
}

void NameSelectionWindow::leaveToLauncher() {
  const Busy busy(this);
  const LauncherCommand launcher = LauncherCommandFor(state_.installation);
  // Without a menu program there is nothing to start: the program just ends.
  if (LauncherInstalled(launcher) &&
      !ctx_.windowHost.startDetached(launcher.program, launcher.args, launcher.folder)) {
    // The program ends all the same; the user learns why no menu appears.
    ctx_.windowHost.showMessage(kTitleOfNotices,
                                "プログラムメニューを起動できませんでした。\n" + launcher.program);
  }
  ctx_.windowHost.endProgram(0);
}

void NameSelectionWindow::showVersionBox() {
  const Busy busy(this);
  // Closing the box makes this window the active one again.
  ShowVersionBox(ctx_, this, scale(), [this] { resetChoice(); });
}

bool NameSelectionWindow::handleTypedKey(const QString& typed) {
  const Busy busy(this);
  if (typed == QLatin1String("1") && !okButton_->isHidden()) {
    confirmName();
    return true;
  }
  if (typed == QLatin1String("0") && !launcherButton_->isHidden()) {
    leaveToLauncher();
    return true;
  }
  return false;
}

bool NameSelectionWindow::previewKey(QWidget* target, QKeyEvent* key) {
  // A key this window acts on is consumed at the first of its widgets that sees it; any other
  // key goes on to the control as usual.
  const auto modifiers =
      key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
  if (modifiers != Qt::NoModifier) {
    return false;
  }
  if (!key->text().isEmpty() && handleTypedKey(key->text())) {
    return true;
  }
  // Enter and space in the list confirm the chosen line.
  if (target == nameList_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                              key->key() == Qt::Key_Space)) {
    confirmName();
    return true;
  }
  return false;
}

bool NameSelectionWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == titleLabel_ && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton &&
        titleLabel_->rect().contains(mouse->position().toPoint())) {
      showVersionBox();
      return true;
    }
  }
  return FormWidget::eventFilter(watched, event);
}

void NameSelectionWindow::unload() {
  unloadWhenIdle();
}

void NameSelectionWindow::closeEvent(QCloseEvent* event) {
  if (handlerRunning()) {
    // Closed while a handler shows a message box: delete it once the handler returns.
    event->ignore();
    unload();
    return;
  }
  FormWidget::closeEvent(event);
}

// ---- Window functions ----

void ShowNameSelection(AppContext& ctx) {
  if (ctx.nameSelection != nullptr) {
    UnloadNameSelection(ctx);
  }
  auto* w = new NameSelectionWindow(ctx);
  ctx.nameSelection = w;
  // Activated once the list is there.
  w->loadList([w] {
    w->activateWindow();
    w->resetChoice();
  });
}

void UnloadNameSelection(AppContext& ctx) {
  QWidget* w = ctx.nameSelection.data();
  if (w == nullptr) {
    return;
  }
  ctx.nameSelection = nullptr;
  if (auto* form = qobject_cast<NameSelectionWindow*>(w)) {
    form->unload();
  } else {
    w->close();
  }
}

}  // namespace numora
