/*
 * Builds and runs the level standards editor as a whole-screen form: a placeholder label, then a
 * hidden panel with the grid view, the explanation and save lines, two distribution lists and
 * three buttons, and a grey cover on top for saves and leaving. grid_ is the cell model; the grid
 * view draws it and reports clicks, caret moves and edited text, while key presses on the cell box
 * are caught in eventFilter and turned into grid_ calls, after which cells and box text are
 * redrawn. Reading the results file for the distribution and writing the standards file both go
 * through RetryLater, each guarded by a pending flag so only one of each is under way. activate
 * must run once after the window is shown, as ShowStandardsEditor does.
 */
#include "ui/admin/standards_editor_window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <iterator>
#include <string_view>
#include <utility>

#include "core/admin/standards_file.h"
#include "core/records/level_standards.h"
#include "core/records/results_store.h"
#include "ui/admin/standards_grid_view.h"
#include "ui/common/retry_later.h"

namespace numora {

namespace {

constexpr unsigned kPanelColour = 0xF0E8E0;  // pale blue-grey
// Background of the cover that hides the editor while a save is written and while it is left.
constexpr unsigned kCoverColour = 0xE0E0E0;
constexpr unsigned kSavedColour = 0x006000;  // dark green

// Layout in twips on the 15360 × 11520 canvas.
constexpr int kGridLeft = 300;
constexpr int kGridTop = 700;
constexpr int kGridWidth = 10900;
constexpr int kRowTwips = 255;
// Every visible row gets kRowTwips, plus 30 twips; the view itself later divides its real height
// by kVisibleRows to size its rows.
constexpr int kGridHeight = StandardsGridView::kVisibleRows * kRowTwips + 30;
// The explanation, key help, edit help and save status lines are all placed relative to this line,
// 100 twips under the grid.
constexpr int kBelowGrid = kGridTop + kGridHeight + 100;
// The lists begin 200 twips right of the grid (300 + 10900 = 11200, plus 200) and end at 11400 +
// 3760 = 15160, 200 twips short of the 15360 canvas width.
constexpr int kListsLeft = 11400;
constexpr int kListsWidth = 3760;

// One label's object name, UTF-8 text, twips rectangle and font; AddLabel turns it into a QLabel.
struct LabelPlace {
  const char* role;
  const char* text;
  int left, top, width, height;
  double points;
  bool bold;
};

// The labels of the panel: the title, the column explanation under the grid with the key help
// and the line that tells of a save, and the heads of the distribution lists.
constexpr LabelPlace kPanelLabels[] = {
    {"titleLabel", "成績の基準となるデータを変更できます", kGridLeft, 120, 9000, 480, 14, true},
    {"explanationHead", "列の説明", kGridLeft, kBelowGrid, 3000, 300, 10, true},
    {"explanationLabel", "", kGridLeft + 200, kBelowGrid + 320, kGridWidth - 200, 1000, 10, false},
    {"keyHelpLabel", "スペース：セルクリア　　Shift + ↓：セルコピー", kGridLeft, kBelowGrid + 1400,
     kGridWidth, 330, 11, true},
    {"editHelpLabel",
     "数字を打つと、選んだセルの値が入れかわります。F2 キーかダブルクリックで、セルの中の文字を"
     "直せます。見出しにマウスを置くと、その意味が出ます。",
     kGridLeft, kBelowGrid + 1740, kGridWidth, 520, 9, false},
    {"saveStatus", "", kGridLeft + 3200, kBelowGrid, kGridWidth - 3200, 300, 11, true},
    {"distributionTitle", "現在までの成績度数分布", kListsLeft, 150, kListsWidth, 420, 12, true},
    {"allRunsHead", "全成績", kListsLeft, 700, kListsWidth, 300, 10, true},
    {"bestTimesHead", "最高タイム", kListsLeft, 5200, kListsWidth, 300, 10, true},
};
// Placed straight on the window rather than the panel, so it is what shows before activate.
constexpr LabelPlace kOutsideLabel = {
    "outsideLabel",
    "成績の基準となるデータを変更できます。\nプログラムを選んでください。",
    2000,
    4000,
    11000,
    1500,
    16,
    true};
// Spans the whole canvas width so that centring its text centres it on the screen.
constexpr LabelPlace kCoverLabel = {
    "waitLabel", "Just a moment,please.", 0, 5000, FormWidget::kCanvasTwipsWidth, 900, 28, true};

struct ListPlace {
  const char* role;
  int top;
};
// Each list sits right under its 300-twip head (700 + 300 = 1000, 5200 + 300 = 5500).
constexpr ListPlace kAllRunsList = {"allRunsList", 1000};
constexpr ListPlace kBestTimesList = {"bestTimesList", 5500};
// The second list ends at 5500 + 4050 = 9550, 250 twips above the buttons at 9800.
constexpr int kListHeight = 4050;

struct ButtonPlace {
  const char* role;
  const char* text;
  int left;
};
// Each button is 1180 twips wide, so a 1290 step leaves 110 between them and the last ends at
// 15160, level with the lists' right edge; createControls connects the buttons by index in this
// order.
constexpr ButtonPlace kButtons[] = {
    {"restoreButton", "元に戻す", kListsLeft},
    {"saveButton", "更新記録", kListsLeft + 1290},
    {"backButton", "戻る", kListsLeft + 2580},
};

// The same helper serves the window, the panel and the cover as parent; the role becomes the
// object name and the rectangle is in canvas twips.
QLabel* AddLabel(FormWidget& form, QWidget* parent, const LabelPlace& at) {
  auto* l = new QLabel(QString::fromUtf8(at.text), parent);
  l->setObjectName(QLatin1String(at.role));
  form.place(l, at.left, at.top, at.width, at.height);
  form.setFontPoints(l, at.points, at.bold);
  return l;
}

// Lists never take focus, so the keyboard stays with the cell box.
QListWidget* AddList(FormWidget& form, QWidget* panel, const ListPlace& at) {
  auto* list = new QListWidget(panel);
  list->setObjectName(QLatin1String(at.role));
  form.place(list, kListsLeft, at.top, kListsWidth, kListHeight);
  form.setFontPoints(list, 8);
  ShowLinesOnCells(list);
  list->setFocusPolicy(Qt::NoFocus);
  return list;
}

}  // namespace

// Only builds the controls; nothing is read from disk until activate, and with WA_DeleteOnClose
// the object is deleted once the window closes.
StandardsEditorWindow::StandardsEditorWindow(AppContext& ctx)
    : ctx_(ctx), installation_(ctx.state.installation), catalogue_(ctx.state.catalogue) {
  setObjectName(QStringLiteral("standardsEditorWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("合格タイムデータ変更"));
  setBackColour(kPanelColour);
  createControls();
}

StandardsEditorWindow::~StandardsEditorWindow() = default;

void StandardsEditorWindow::createControls() {
  outsideLabel_ = AddLabel(*this, this, kOutsideLabel);  // seen only until the panel shows

  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("editorPanel"));
  SetBackColour(panel_, kPanelColour);
  place(panel_, 0, 0, kCanvasTwipsWidth, kCanvasTwipsHeight);
  // Stays hidden until activate, so until then only the outside label is seen.
  panel_->setVisible(false);
  for (const LabelPlace& at : kPanelLabels) {
    QLabel* label = AddLabel(*this, panel_, at);
    const std::string_view role = at.role;
    // explanation_ and saveStatus_ are set only here, so these role strings must match the ones in
    // kPanelLabels or placeOverlay and showCells would use null pointers.
    if (role == "explanationLabel") {
      explanation_ = label;
      explanation_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else if (role == "editHelpLabel") {
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else if (role == "saveStatus") {
      saveStatus_ = label;
      SetForeColour(saveStatus_, kSavedColour);
    }
  }
  createTable();
  allRunsList_ = AddList(*this, panel_, kAllRunsList);
  bestTimesList_ = AddList(*this, panel_, kBestTimesList);

  // buttons[i] follows kButtons order, which the three connects below rely on.
  QPushButton* buttons[std::size(kButtons)] = {};
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    buttons[i] = new QPushButton(QString::fromUtf8(kButtons[i].text), panel_);
    buttons[i]->setObjectName(QLatin1String(kButtons[i].role));
    place(buttons[i], kButtons[i].left, 9800, 1180, 800);
    setFontPoints(buttons[i], 12, true);
  }
  connect(buttons[0], &QPushButton::clicked, this, [this] { restoreFromFile(); });
  connect(buttons[1], &QPushButton::clicked, this, [this] { saveToFile(); });
  connect(buttons[2], &QPushButton::clicked, this, [this] { goBack(); });

  // Created after the panel so it lies above it; showCover raises it again as well.
  cover_ = new QFrame(this);
  cover_->setObjectName(QStringLiteral("cover"));
  SetBackColour(cover_, kCoverColour);
  place(cover_, 0, 0, kCanvasTwipsWidth, kCanvasTwipsHeight);
  AddLabel(*this, cover_, kCoverLabel)->setAlignment(Qt::AlignCenter);
  cover_->setVisible(false);
}

void StandardsEditorWindow::createTable() {
  table_ = new StandardsGridView(grid_, panel_);
  place(table_, kGridLeft, kGridTop, kGridWidth, kGridHeight);
  setFontPoints(table_, 8);
  setFontPoints(table_->horizontalHeader(), 8);
  // The filter sees the box's key presses before the QLineEdit does, so handleOverlayKey can take
  // them first.
  table_->overlay()->installEventFilter(this);
  connect(table_, &StandardsGridView::cellChosen, this,
          [this](int row, int column, bool doubleClick) { clickCell(row, column, doubleClick); });
  connect(table_, &StandardsGridView::caretPlaced, this, [this](int caret) {
    // A caret move that happens while one of this window's handlers runs is not passed back to the
    // grid.
    if (!handlerRunning()) {
      grid_.PlaceCaret(caret);
    }
  });
  connect(table_, &StandardsGridView::overlayEdited, this, [this](const QString& text, int caret) {
    // Typed through an input method or pasted: the new text goes into the cell, its
    // full-width digits as ASCII in a number cell, and the box shows what the cell holds.
    grid_.SetOverlayText(text.toStdString(), caret);
    showCells();
    // The box is rewritten only when the grid changed the text, such as full-width digits made
    // ASCII; otherwise it is left so the caret the user placed stays.
    if (ToQt(grid_.overlayText()) != text) {
      table_->showOverlayText();
    }
  });
}

void StandardsEditorWindow::activate() {
  const Busy busy(this);
  // Later calls do nothing; Busy is taken before the check.
  if (activated_) {
    return;
  }
  activated_ = true;
  panel_->setVisible(true);
  panel_->raise();
  // The grid is loaded before the overlay is placed and the distribution read, because both use
  // grid_'s current row and column.
  loadGrid(true);
  placeOverlay();
  table_->showOverlayText();
  refreshDistribution();
}

// At opening a failed read leaves an empty grid with fileWasRead_ false, so saveToFile refuses to
// overwrite the file; on a later restore a failure leaves both the grid and fileWasRead_
// untouched.
void StandardsEditorWindow::loadGrid(bool atOpening) {
  const std::string path = LevelStandardsPath(installation_);
  const Result<StandardsGridReading> read = ReadStandardsGrid(path);
  if (!read) {
    ctx_.windowHost.showMessage(kNoticeTitle, read.failure().message);
    if (!atOpening) {
      return;  // the grid keeps what it shows, edits included
    }
    fileWasRead_ = false;
    grid_.Load({});
  } else {
    const StandardsGridReading& reading = read.value();
    fileWasRead_ = true;
    grid_.Load(reading.rows);
    if (!reading.notice.empty()) {
      ctx_.windowHost.showMessage(kNoticeTitle, reading.notice);
    }
  }
  // Rows are rebuilt on every load because the file may hold a different number of levels.
  table_->makeRows();
  showCells();
}

void StandardsEditorWindow::showCells() {
  table_->showCells();
  // The line telling of the last save stays until the grid differs from the file again.
  if (grid_.dataChanged()) {
    saveStatus_->clear();
  }
}

void StandardsEditorWindow::placeOverlay() {
  table_->placeOverlay();
  explanation_->setText(ToQt(StandardsColumnExplanation(grid_.column())));
}

// Asking again while a read waits only sets distributionAgain_: three quick row moves start one
// read, the next two set the flag, and when the read ends one more refresh runs for the row
// current then.
void StandardsEditorWindow::refreshDistribution() {
  if (distributionPending_) {
    distributionAgain_ = true;
    return;
  }
  const DistributionFiles files = DistributionFilesOf(installation_);
  const int level = grid_.row();
  distributionPending_ = true;
  RetryLater(
      ctx_, *this, kReaderRetry,
      [this, files, level](Services& services) {
        return distribution_.Read(files, services, level);
      },
      [this, files, level](const Result<DistributionReading>& read) {
        const Busy busy(this);
        distributionPending_ = false;
        showDistribution(distribution_.Show(files, read, level));
        // The flag is cleared before the new call so that call can set it again.
        if (std::exchange(distributionAgain_, false)) {
          refreshDistribution();
        }
      });
}

void StandardsEditorWindow::showDistribution(const DistributionPanel::Update& update) {
  if (!update.tell.empty()) {
    ctx_.windowHost.showMessage(kNoticeTitle, update.tell);
  }
  if (!update.redraw) {
    return;  // the lists already show these counts
  }
  allRunsList_->clear();
  bestTimesList_->clear();
  for (const std::string& line : update.allRuns) {
    allRunsList_->addItem(ToQt(line));
  }
  for (const std::string& line : update.bestTimes) {
    bestTimesList_->addItem(ToQt(line));
  }
}

// Returns true when the key is used up here; Tab and Backtab give no EditorKey, so false lets Qt
// move focus on.
bool StandardsEditorWindow::handleOverlayKey(QKeyEvent* key) {
  const std::optional<EditorKey> meant = EditorKeyOf(*key);
  if (!meant) {
    return false;  // focus moves on, as from any text box
  }
  const EditorKey editorKey = *meant;
  if (editorKey == EditorKey::Escape) {
    return true;  // nothing at all
  }
  const Busy busy(this);
  const int row = grid_.row();
  const int column = grid_.column();
  // PressKey returning true means the distribution should be read again for the new position.
  if (grid_.PressKey(editorKey)) {
    refreshDistribution();
  }
  // The box moves, and the column explanation changes, only when the key changed the current cell.
  if (grid_.row() != row || grid_.column() != column) {
    placeOverlay();
  }
  if (editorKey != EditorKey::Other) {
    showCells();
    table_->showOverlayText();
    return true;
  }
  // Any other key acts on the cell's text, the caret after its tenth character.
  const bool command =
      (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) !=
      Qt::NoModifier;
  bool handled = true;
  if (key->key() == Qt::Key_Backspace) {
    grid_.Backspace();
  } else if (key->key() == Qt::Key_Delete) {
    grid_.DeleteForward();
  } else if (!command && !key->text().isEmpty() && key->text().at(0).isPrint()) {
    grid_.TypeText(key->text().toStdString());
  } else {
    handled = false;  // the text box's own handling (a paste, Home, End) follows
  }
  showCells();
  table_->showOverlayText();
  return handled;
}

void StandardsEditorWindow::clickCell(int row, int column, bool doubleClick) {
  const Busy busy(this);
  // A click the grid does not take leaves the view as it is.
  if (!(doubleClick ? grid_.DoubleClick(row, column) : grid_.Click(row, column))) {
    return;
  }
  placeOverlay();
  refreshDistribution();
  showCells();
  table_->showOverlayText();
}

bool StandardsEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->overlay() && event->type() == QEvent::KeyPress &&
      handleOverlayKey(static_cast<QKeyEvent*>(event))) {
    return true;
  }
  return FormWidget::eventFilter(watched, event);
}

// Unsaved edits go only when the file is read; a failed read keeps them, since loadGrid is called
// with atOpening false.
void StandardsEditorWindow::restoreFromFile() {
  const Busy busy(this);
  loadGrid(false);
  placeOverlay();
  table_->showOverlayText();
  refreshDistribution();
}

void StandardsEditorWindow::showProblemCell(const StandardsCellProblem& problem) {
  // Makes the cell of the problem current, as a mouse click would.
  grid_.Click(problem.row, problem.column);
  placeOverlay();
  refreshDistribution();
  showCells();
  table_->showOverlayText();
}

void StandardsEditorWindow::showCover(bool shown) {
  cover_->setVisible(shown);
  if (shown) {
    cover_->raise();
    cover_->repaint();  // painted at once, without letting other input in meanwhile
  }
}

// A press while a save waits is ignored, and so is its saved callback.
void StandardsEditorWindow::saveToFile(std::function<void()> saved) {
  const Busy busy(this);
  if (savePending_) {
    return;
  }
  const std::string path = LevelStandardsPath(installation_);
  // A cell the file cannot carry or the program cannot use is refused, and an unusual relation
  // asked about; either way the teacher is shown the cell.
  const StandardsCheck check = grid_.CheckForSave();
  // A refusal row of 1 or more marks a refused cell; row 0 or less means none.
  if (check.refusal.row >= 1) {
    showProblemCell(check.refusal);
    ctx_.windowHost.showMessage(kNoticeTitle, check.refusal.message);
    table_->overlay()->setFocus();
    return;
  }
  if (!check.doubts.empty() &&
      !ctx_.windowHost.askYesNo(kNoticeTitle, StandardsDoubtQuestion(check.doubts))) {
    // Answering No keeps the editor on the first doubtful cell with nothing written.
    showProblemCell(check.doubts.front());
    table_->overlay()->setFocus();
    return;
  }
  if (!fileWasRead_) {
    ctx_.windowHost.showMessage(kNoticeTitle, StandardsNotOverwrittenText(path));
    return;
  }
  showCover(true);
  savePending_ = true;
  panel_->setEnabled(false);
  RetryLater(
      ctx_, *this, kWriterRetry,
      [path, rows = grid_.FileRows()](Services& services) {
        return SaveStandardsFile(path, rows, &services);
      },
      [this, path, saved = std::move(saved)](const Result<void>& written) {
        const Busy busy(this);
        savePending_ = false;
        panel_->setEnabled(true);
        showSaved(path, written, saved);
      });
}

void StandardsEditorWindow::showSaved(const std::string& path, const Result<void>& written,
                                      const std::function<void()>& saved) {
  // MarkSaved runs before showCells and the saved line is set last, so showCells, which clears
  // that line while the grid differs from the file, cannot wipe it.
  if (written) {
    grid_.MarkSaved();
    showCells();
    saveStatus_->setText(ToQt(StandardsSavedLine()));
  }
  showCover(false);
  if (!written) {
    ctx_.windowHost.showMessage(kNoticeTitle, written.failure().message);
    table_->overlay()->setFocus();
    return;
  }
  // The running program uses the new standards at once.
  const Result<StandardsLoad> loaded = LoadLevelStandards(catalogue_, path);
  // The file is already written at this point, so a failed reload is only reported and saved still
  // runs.
  if (!loaded) {
    ctx_.windowHost.showMessage(kNoticeTitle, loaded.failure().message);
  }
  if (grid_.row() >= 1) {
    table_->overlay()->setFocus();
  }
  if (saved) {
    saved();
  }
}

void StandardsEditorWindow::goBack() {
  const Busy busy(this);
  if (savePending_) {
    return;
  }
  // Yes saves and leaves only through the callback, which showSaved calls only after a write; No
  // leaves at once and the edits are dropped.
  if (grid_.dataChanged() && ctx_.windowHost.askYesNo(kNoticeTitle, kSaveChangesQuestion)) {
    // Left once the edits are written; what the teacher wanted kept and could not be written
    // keeps the editor open with the edits.
    saveToFile([this] { leave(); });
    return;
  }
  leave();
}

void StandardsEditorWindow::leave() {
  // The cover hides the editor before the hub is shown, and unloadWhenIdle then closes it.
  showCover(true);
  ShowHub(ctx_, HubEntryOf(ctx_.state.session));
  unloadWhenIdle();
}

void StandardsEditorWindow::closeEvent(QCloseEvent* event) {
  if (savePending_) {
    event->ignore();  // the save under way finishes first, then the editor can be left
    return;
  }
  // A close that comes while a handler runs is turned away now and done through unloadWhenIdle.
  if (handlerRunning()) {
    event->ignore();
    unloadWhenIdle();
    return;
  }
  FormWidget::closeEvent(event);
}

void ShowStandardsEditor(AppContext& ctx) {
  auto* editor = new StandardsEditorWindow(ctx);
  // Stored in the context, then shown on the whole screen before activate loads the grid and
  // places the box.
  ctx.standardsEditor = editor;
  editor->showOnWholeScreen();
  editor->activateWindow();
  editor->activate();
}

}  // namespace numora
