#include "ui/admin/results_browser_window.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include "core/admin/browser_find.h"
#include "core/records/results_file.h"
#include "core/records/results_leftovers.h"
#include "ui/admin/browser_edit_panel.h"
#include "ui/admin/browser_layout.h"
#include "ui/admin/browser_list_model.h"
#include "ui/admin/browser_log_panel.h"
#include "ui/common/form_widget.h"
#include "ui/common/retry_later.h"

namespace numora {

namespace {

constexpr unsigned kFormColour = 0xFFF8F0;  // very light blue
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kTeal = 0xC0C000;
constexpr unsigned kNavy = 0x800000;

}  // namespace

ResultsBrowserWindow::ResultsBrowserWindow(AppContext& ctx, std::unique_ptr<OutputDialogs> dialogs)
    : ctx_(ctx),
      installation_(ctx.state.installation),
      roster_(ctx.state.roster),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<OutputDialogs>()) {
  setObjectName(QStringLiteral("resultsBrowserWindow"));
  setWindowTitle(QStringLiteral("成績データの変更"));
  setBackColour(kFormColour);
  createControls();
}

ResultsBrowserWindow::~ResultsBrowserWindow() = default;

void ResultsBrowserWindow::createControls() {
  auto label = [this](QWidget* parent, const char* role, const QString& text) {
    auto* l = new QLabel(text, parent);
    lay(l, role);
    return l;
  };
  auto button = [this](QWidget* parent, const char* role, const QString& text) {
    auto* b = new QPushButton(text, parent);
    lay(b, role);
    return b;
  };
  auto panel = [this](QWidget* parent, const char* role, unsigned colour) {
    auto* f = new QFrame(parent);
    SetBackColour(f, colour);
    lay(f, role);
    return f;
  };

  // The list panel at the top left corner.
  listPanel_ = panel(this, "listPanel", kFormColour);
  instruction_ = label(listPanel_, "instructionLabel",
                       QStringLiteral("ダブルクリックすると変更、消去できます"));
  SetForeColour(instruction_, kNavy);
  listView_ = new BrowserListView(listPanel_);
  listView_->setAccessibleName(QStringLiteral("成績の一覧"));
  listView_->setSelectionMode(QAbstractItemView::SingleSelection);
  listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listView_->setUniformItemSizes(true);
  listView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ShowLinesOnCells(listView_);
  SetBackColour(listView_, kWhite);
  lay(listView_, "resultsList");
  model_ = new BrowserListModel(this);
  listView_->setModel(model_);
  listView_->viewport()->installEventFilter(this);
  listView_->installEventFilter(this);

  printButton_ = button(listPanel_, "printButton", QStringLiteral("印刷"));
  connect(printButton_, &QPushButton::clicked, this,
          [this] { runAlone(&ResultsBrowserWindow::printList); });
  exportButton_ = button(listPanel_, "exportButton", QStringLiteral("ファイル化"));
  exportButton_->setToolTip(QStringLiteral("後で加工して印刷できます"));
  connect(exportButton_, &QPushButton::clicked, this,
          [this] { runAlone(&ResultsBrowserWindow::saveListAsCsv); });
  logButton_ = button(listPanel_, "logButton", QStringLiteral("修正記録"));
  logButton_->setToolTip(QStringLiteral("今までに変更・消去した記録を見ます"));
  connect(logButton_, &QPushButton::clicked, this,
          [this] { runAlone(&ResultsBrowserWindow::showCorrectionLog); });
  // One "戻る" leaves the browser (the one beside the edit panel): a second one at the list's
  // foot did the same and is left out, and its place tells what the last find or change did.
  statusLine_ = label(listPanel_, "statusLine", QString());
  SetForeColour(statusLine_, 0x006000);  // dark green

  // The find: typing jumps to the first matching line from the selected one on, Enter and
  // "次を検索" to the next.
  const QString findText = QStringLiteral("検索（記録番号・生徒番号・名前）");
  findCaption_ = label(listPanel_, "findCaption", findText);
  findBox_ = new QLineEdit(listPanel_);
  findBox_->setAccessibleName(findText);
  lay(findBox_, "findBox");
  findNextButton_ = button(listPanel_, "findNextButton", QStringLiteral("次を検索"));
  connect(findBox_, &QLineEdit::textEdited, this, [this] { findNext(); });
  connect(findBox_, &QLineEdit::returnPressed, this, [this] { findNext(); });
  connect(findNextButton_, &QPushButton::clicked, this, [this] { findNext(); });

  // The correction log, over the list while it is shown.
  logPanel_ = new BrowserLogPanel(*this, listPanel_);
  connect(logPanel_, &BrowserLogPanel::closeRequested, this, [this] {
    logPanel_->setVisible(false);
    listView_->setFocus();
  });

  // The edit panel, hidden until a line is double-clicked.
  editPanel_ = new BrowserEditPanel(*this, this, roster_);
  connect(editPanel_, &BrowserEditPanel::changeRequested, this,
          [this] { runAlone(&ResultsBrowserWindow::recordChange); });
  connect(editPanel_, &BrowserEditPanel::deleteRequested, this,
          [this] { runAlone(&ResultsBrowserWindow::deleteRecord); });

  backButton_ = button(this, "backButton", QStringLiteral("戻る"));
  connect(backButton_, &QPushButton::clicked, this,
          [this] { runAlone(&ResultsBrowserWindow::leave); });

  // The full-screen cover shown while leaving.
  cover_ = panel(this, "cover", kTeal);
  label(cover_, "waitLabel", QStringLiteral("Just a moment, please."))
      ->setAlignment(Qt::AlignCenter);
  cover_->setVisible(false);
}

void ResultsBrowserWindow::lay(QWidget* widget, const char* role) {
  browser_layout::Lay(*this, widget, role);
}

template <class Step, class Done>
void ResultsBrowserWindow::retrying(const RetryPolicy& policy, Step step, Done done) {
  stepPending_ = true;
  RetryLater(ctx_, *this, policy, std::move(step),
             [this, done = std::move(done)](auto outcome) mutable {
               const Busy busy(this);
               stepPending_ = false;
               done(std::move(outcome));
             });
}

void ResultsBrowserWindow::load() {
  const Busy busy(this);
  cover_->setVisible(false);
  listPanel_->setVisible(true);
  listView_->setVisible(true);
  buildList([this] {
    // The newest runs are the ones a teacher comes to correct: the list opens at its end.
    listView_->scrollToBottom();
    listView_->setFocus();
  });
}

void ResultsBrowserWindow::findNext() {
  const QModelIndex current = listView_->currentIndex();
  const std::string query = findBox_->text().toStdString();
  const size_t line =
      finder_.Find(list_, roster_, query,
                   current.isValid() ? static_cast<size_t>(current.row()) : std::string::npos);
  if (line == std::string::npos) {
    statusLine_->setText(findBox_->text().trimmed().isEmpty() ? QString()
                                                              : ToQt(BrowserFindMissLine(query)));
    return;
  }
  statusLine_->clear();
  selectLine(line);
}

void ResultsBrowserWindow::unload() {
  unloadWhenIdle();
}

void ResultsBrowserWindow::buildList(std::function<void()> built) {
  // The view lets go of the old lines before they are replaced. A rebuild after a change or a
  // deletion keeps the list where the teacher had scrolled it, so the changed line stays in place.
  const int scrolled = listView_->verticalScrollBar()->value();
  model_->reset(nullptr);
  retrying(
      kReaderRetry,
      [this](Services& services) { return BuildBrowserList(installation_, roster_, services); },
      [this, scrolled, built = std::move(built)](BrowserList list) {
        list_ = std::move(list);
        model_->reset(&list_);
        listView_->setHeading(ToQt(list_.Heading()));
        listView_->verticalScrollBar()->setValue(scrolled);
        editPanel_->setChoices(list_.chooser);
        if (!list_.notice.empty()) {
          ctx_.windowHost.showMessage("注意", list_.notice);
        }
        if (built) {
          built();
        }
      });
}

void ResultsBrowserWindow::selectLine(size_t line) {
  closePanel();
  if (line >= list_.size()) {
    listView_->clearSelection();
    return;
  }
  const QModelIndex index = model_->index(static_cast<int>(line), 0);
  listView_->setCurrentIndex(index);
  listView_->scrollTo(index, QAbstractItemView::EnsureVisible);
}

bool ResultsBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == listView_->viewport()) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const QModelIndex index = listView_->indexAt(mouse->position().toPoint());
      if (index.isValid()) {
        listView_->setCurrentIndex(index);
      }
      runAlone(&ResultsBrowserWindow::openSelectedRecord);
      return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
      closePanel();
    }
  } else if (watched == listView_ && event->type() == QEvent::KeyPress) {
    // Enter opens the selected line, as a double-click does.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      runAlone(&ResultsBrowserWindow::openSelectedRecord);
      return true;
    }
  }
  return FormWidget::eventFilter(watched, event);
}

void ResultsBrowserWindow::openSelectedRecord() {
  const Busy busy(this);
  const QModelIndexList selected = listView_->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) {
    return;
  }
  const auto line = static_cast<size_t>(selected.front().row());
  retrying(
      kReaderRetry,
      [this, line](Services& services) {
        return OpenBrowserRecord(installation_, services, list_, line);
      },
      [this](const Result<OpenedRecord>& opened) {
        if (!opened) {
          report(opened.failure());
          return;
        }
        const uint32_t n = opened.value().number;
        const ResultRecord& record = opened.value().record;
        selectedRecord_ = n;
        recordBuffer_ = record;
        editPanel_->showRecord(DescribeForEdit(roster_, n, record));
      });
}

void ResultsBrowserWindow::closePanel() {
  editPanel_->setVisible(false);
}

void ResultsBrowserWindow::recordChange() {
  const Busy busy(this);
  if (selectedRecord_ == 0) {
    return;
  }
  const Result<int16_t> pupil = editPanel_->chosenPupil();
  const Result<int32_t> seconds = SecondsOfTimeText(editPanel_->timeText());
  if (!pupil || !seconds) {
    ctx_.windowHost.showMessage("注意",
                                !pupil ? pupil.failure().message : seconds.failure().message);
    return;
  }
  // The attempts of this change share what they met (leftovers seen, since when).
  auto earlier = std::make_shared<CorrectionAttempts>();
  const uint32_t n = selectedRecord_;
  const ResultRecord shown = recordBuffer_;
  retrying(
      kWriterRetry,
      [this, n, shown, earlier, to = pupil.value(), time = seconds.value()](Services& services) {
        return ChangeBrowserRecord(installation_, services, roster_, n, shown, to, time,
                                   earlier.get());
      },
      [this, n, to = pupil.value(), time = seconds.value()](const Result<void>& changed) {
        if (!changed) {
          report(changed.failure());
          return;
        }
        recordBuffer_.pupilNumber = to;
        recordBuffer_.seconds = time;
        buildList([this, n] {
          selectLine(list_.LineOfRecord(n));
          statusLine_->setText(ToQt(BrowserChangedLine(n)));
        });
      });
}

void ResultsBrowserWindow::deleteRecord() {
  const Busy busy(this);
  if (selectedRecord_ == 0) {
    return;
  }
  // The question names the run, so that the teacher deletes the one meant.
  if (!ctx_.windowHost.askOkCancel(
          "注意", BrowserDeletionQuestion(roster_, selectedRecord_, recordBuffer_))) {
    return;
  }
  auto earlier = std::make_shared<CorrectionAttempts>();
  const uint32_t n = selectedRecord_;
  const ResultRecord shown = recordBuffer_;
  retrying(
      kWriterRetry,
      [this, n, shown, earlier](Services& services) {
        return DeleteBrowserRecord(installation_, services, roster_, n, shown, earlier.get());
      },
      [this, n](const Result<void>& deleted) {
        if (!deleted) {
          report(deleted.failure());
          return;
        }
        buildList([this, n] { selectLine(list_.LineAfterDeletion(n)); });
      });
}

void ResultsBrowserWindow::report(const Failure& failure) {
  if (failure.kind == FailureKind::kStale) {
    ctx_.windowHost.showMessage(
        "注意", failure.message + "\n一覧を作り直しました。確かめてから、もう一度選んでください。");
    buildList([this] { selectLine(std::string::npos); });
    return;
  }
  if (!failure.message.empty()) {
    ctx_.windowHost.showMessage("注意", failure.message);
  }
}

void ResultsBrowserWindow::leave() {
  const Busy busy(this);
  cover_->raise();
  cover_->setVisible(true);
  // Painted at once, without letting other events in meanwhile: the hub is built next.
  cover_->repaint();
  // A fresh hub: one left behind (there is none when the gate opened this window) goes first.
  UnloadHub(ctx_);
  ShowHub(ctx_, HubEntryOf(ctx_.state.session));
  if (ctx_.resultsBrowser == this) {
    ctx_.resultsBrowser = nullptr;
  }
  unload();
}

// ---- Window functions ----

void ShowResultsBrowser(AppContext& ctx) {
  UnloadResultsBrowser(ctx);
  auto* browser = new ResultsBrowserWindow(ctx);
  ctx.resultsBrowser = browser;
  browser->showFullScreen();
  browser->activateWindow();
  // The list is built once the window has been shown and painted, as the next step of the event
  // loop rather than inside a nested one; not at all when the window was left or replaced first.
  QTimer::singleShot(0, browser, [&ctx, browser] {
    if (ctx.resultsBrowser == browser) {
      browser->load();
    }
  });
}

void UnloadResultsBrowser(AppContext& ctx) {
  QWidget* browser = ctx.resultsBrowser.data();
  if (browser == nullptr) {
    return;
  }
  ctx.resultsBrowser = nullptr;
  if (auto* form = qobject_cast<ResultsBrowserWindow*>(browser)) {
    form->unload();
  } else {
    browser->close();
  }
}

}  // namespace numora
