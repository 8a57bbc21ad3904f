#include "ui/admin/standards_grid_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "ui/common/form_widget.h"

namespace numora {

namespace {

constexpr unsigned kFixedCellColour = 0xC8D0D4;
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kChangedCellColour = 0x00FFFF;  // yellow

}  // namespace

StandardsGridView::StandardsGridView(const StandardsGrid& grid, QWidget* parent)
    : QTableWidget(parent), grid_(grid) {
  setObjectName(QStringLiteral("standardsGrid"));
  setColumnCount(kStandardsGridColumns);
  verticalHeader()->setVisible(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  // The heads use the whole width of their columns (column 1 is narrower than the others).
  horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 0px; }"));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);  // keys go to the overlay only
  setWordWrap(false);
  QStringList heads;
  for (const std::string& h : StandardsGridHeads()) {
    heads << ToQt(h);
  }
  setHorizontalHeaderLabels(heads);
  // Each head says in plain words what it stands for (several are abbreviations).
  for (int c = 0; c < kStandardsGridColumns; ++c) {
    const std::string tip = StandardsHeadToolTip(c);
    if (!tip.empty()) {
      horizontalHeaderItem(c)->setToolTip(ToQt(tip));
    }
  }
  viewport()->installEventFilter(this);
  connect(this, &QTableWidget::cellClicked, this,
          [this](int row, int column) { emit cellChosen(row + 1, column, false); });
  connect(this, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int column) { emit cellChosen(row + 1, column, true); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeOverlay(); });

  overlay_ = new QLineEdit(viewport());
  overlay_->setObjectName(QStringLiteral("cellEditor"));
  overlay_->setFrame(false);
  overlay_->setAccessibleName(QStringLiteral("選んだセルの値"));
  // A thin frame drawn inside the cell's own rectangle shows where typing goes.
  overlay_->setStyleSheet(
      QStringLiteral("QLineEdit { background: white; border: 1px solid #000080; padding: 0px; }"));
  overlay_->setVisible(false);
  overlay_->installEventFilter(this);
  connect(overlay_, &QLineEdit::textEdited, this,
          [this](const QString& text) { emit overlayEdited(text, overlay_->cursorPosition()); });
  // The caret placed with the mouse while the cell is edited inside.
  connect(overlay_, &QLineEdit::cursorPositionChanged, this,
          [this](int /*old*/, int now) { emit caretPlaced(now); });

  copyRange_ = new QFrame(viewport());
  copyRange_->setObjectName(QStringLiteral("copyRange"));
  copyRange_->setAttribute(Qt::WA_TransparentForMouseEvents);
  copyRange_->setStyleSheet(
      QStringLiteral("QFrame { background: transparent; border: 3px solid #0000C0; }"));
  copyRange_->setVisible(false);
}

void StandardsGridView::makeRows() {
  {
    const QSignalBlocker block(this);
    setRowCount(grid_.levelRowCount());
    for (int r = 0; r < grid_.levelRowCount(); ++r) {
      for (int c = 0; c < kStandardsGridColumns; ++c) {
        auto* cell = new QTableWidgetItem();
        cell->setFlags(Qt::ItemIsEnabled);
        setItem(r, c, cell);
      }
    }
  }
  sizeColumns();
  showCells();
  overlay_->setVisible(grid_.levelRowCount() > 0);
}

void StandardsGridView::showCells() {
  for (int r = 1; r <= grid_.levelRowCount(); ++r) {
    for (int c = 0; c < kStandardsGridColumns; ++c) {
      QTableWidgetItem* cell = item(r - 1, c);
      if (cell == nullptr) {
        continue;
      }
      const QString text = ToQt(grid_.CellText(r, c));
      if (cell->text() != text) {
        cell->setText(text);
      }
      const unsigned colour =
          c == 0 ? kFixedCellColour : (grid_.IsMarked(r, c) ? kChangedCellColour : kWhite);
      cell->setBackground(QColourFromBgr(colour));
    }
  }
  showCopyRange();
}

void StandardsGridView::showCopyRange() {
  const int row = grid_.row();
  const int end = grid_.selectionEnd();
  QTableWidgetItem* first = row >= 1 ? item(row - 1, grid_.column()) : nullptr;
  QTableWidgetItem* last = end > row ? item(end - 1, grid_.column()) : nullptr;
  if (first == nullptr || last == nullptr) {
    copyRange_->setVisible(false);
    return;
  }
  copyRange_->setGeometry(visualItemRect(first).united(visualItemRect(last)));
  copyRange_->setVisible(true);
  copyRange_->raise();
  overlay_->raise();
}

void StandardsGridView::sizeColumns() {
  // Every column a thirteenth of the grid's width, then column 1 0.8 times as wide as column 2;
  // rows share the grid's height so that the head row and 32 level rows are visible.
  const int width = contentsRect().width();
  const int column = width / kStandardsGridColumns;
  for (int c = 0; c < kStandardsGridColumns; ++c) {
    setColumnWidth(c, column);
  }
  setColumnWidth(1, static_cast<int>(0.8 * column));
  // A head wider than its column (column 1 is the narrow one) is drawn in a font just small
  // enough to fit, so that no head is cut off.
  const QFont headFont = horizontalHeader()->font();
  for (int c = 0; c < kStandardsGridColumns; ++c) {
    QTableWidgetItem* head = horizontalHeaderItem(c);
    if (head == nullptr) {
      continue;
    }
    QFont font = headFont;
    const int room = columnWidth(c) - 2;
    while (QFontMetrics(font).horizontalAdvance(head->text()) > room) {
      if (font.pixelSize() > 6) {
        font.setPixelSize(font.pixelSize() - 1);
      } else if (font.pixelSize() <= 0 && font.pointSizeF() > 5) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
      } else {
        break;
      }
    }
    head->setFont(font);
  }
  const int row = std::max(1, contentsRect().height() / kVisibleRows);
  horizontalHeader()->setFixedHeight(row);
  verticalHeader()->setDefaultSectionSize(row);
  verticalHeader()->setMinimumSectionSize(1);
  for (int r = 0; r < rowCount(); ++r) {
    setRowHeight(r, row);
  }
}

void StandardsGridView::placeOverlay() {
  if (grid_.row() < 1) {
    overlay_->setVisible(false);
    return;
  }
  QTableWidgetItem* cell = item(grid_.row() - 1, grid_.column());
  if (cell == nullptr) {
    return;
  }
  if (!viewport()->rect().contains(visualItemRect(cell))) {
    const QSignalBlocker block(verticalScrollBar());
    scrollToItem(cell);
  }
  // Exactly over the cell.
  overlay_->setGeometry(visualItemRect(cell));
  overlay_->setFont(font());
  overlay_->setVisible(true);
  showCopyRange();
  overlay_->raise();
  overlay_->setFocus();
}

void StandardsGridView::showOverlayText() {
  const QSignalBlocker block(overlay_);
  overlay_->setText(ToQt(grid_.overlayText()));
  if (grid_.mode() == CellMode::Selected) {
    // A selected cell shows its text selected: what is typed replaces it.
    overlay_->selectAll();
  } else {
    overlay_->deselect();
    overlay_->setCursorPosition(grid_.caret());
  }
}

bool StandardsGridView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == overlay_) {
    // A double-click edits inside the cell; a single press places the caret only while the cell
    // is edited inside (in a selected cell the whole text stays selected, as typing replaces it).
    if (event->type() == QEvent::MouseButtonDblClick) {
      emit cellChosen(grid_.row(), grid_.column(), true);
      return true;
    }
    if (event->type() == QEvent::MouseButtonPress && grid_.mode() != CellMode::Editing) {
      overlay_->setFocus();
      return true;
    }
    return QTableWidget::eventFilter(watched, event);
  }
  if (watched == viewport() && event->type() == QEvent::Resize) {
    sizeColumns();
    if (grid_.row() >= 1) {
      placeOverlay();
    }
  }
  return QTableWidget::eventFilter(watched, event);
}

std::optional<EditorKey> EditorKeyOf(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Escape:
      return EditorKey::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return EditorKey::Enter;
    case Qt::Key_Up:
      return EditorKey::Up;
    case Qt::Key_Down: {
      const Qt::KeyboardModifiers held =
          key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
      return held != Qt::NoModifier ? EditorKey::CopyDown : EditorKey::Down;
    }
    case Qt::Key_Left:
      return EditorKey::Left;
    case Qt::Key_Right:
      return EditorKey::Right;
    case Qt::Key_Home:
      return EditorKey::Home;
    case Qt::Key_End:
      return EditorKey::End;
    case Qt::Key_F2:
      return EditorKey::Edit;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return std::nullopt;
    default:
      return EditorKey::Other;
  }
}

}  // namespace numora
