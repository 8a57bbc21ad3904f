/*
 * Presents the core's OverviewTable to a Qt view: the model keeps a reference to it, reads each
 * cell from the line at that row, and must be told through reset whenever the owner reads or sorts
 * the table anew. Figure columns align right, and the marks column is drawn by MarksDelegate from
 * the list of marks the model gives under kMarksRole.
 */
#include "ui/report/overview_table_model.h"

#include <QApplication>
#include <QPainter>
#include <QStringList>
#include <utility>

#include "core/report/class_report.h"
#include "core/report/report_pages.h"
#include "ui/common/form_widget.h"

namespace numora {

namespace {

// The column MarksDelegate paints itself; every other column goes through the standard painting.
constexpr int kMarksColumn = 10;
// The columns whose figures stand right-aligned: 番号, the counts, the levels and the best.
constexpr bool kFigures[kOverviewColumns] = {true,  false, false, true, true, true,
                                             false, true,  true,  true, false};

}  // namespace

OverviewTableModel::OverviewTableModel(const OverviewTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

void OverviewTableModel::reset() {
  // Nothing changes between the two calls: the table already holds its new lines, and the pair
  // makes attached views drop their rows and ask again for counts and cells.
  beginResetModel();
  endResetModel();
}

int OverviewTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows, so any valid parent has none.
  return parent.isValid() ? 0 : static_cast<int>(table_.RowCount());
}

int OverviewTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kOverviewColumns;
}

QVariant OverviewTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kOverviewColumns) {
    return {};
  }
  const OverviewLine& line = table_.Row(static_cast<size_t>(index.row()));
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return ToQt(line.Cells()[static_cast<size_t>(index.column())]);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter |
                                 (kFigures[index.column()] ? Qt::AlignRight : Qt::AlignLeft));
    case kMarksRole: {
      QStringList marks;
      // The marks come in a fixed order: a line both stuck and improved gives [kMarkStuck,
      // kMarkImproved]; a line with none of the three flags gives an empty list.
      for (const auto& [on, mark] :
           {std::pair{line.noPractice, kMarkNoPractice}, std::pair{line.stuck, kMarkStuck},
            std::pair{line.improved, kMarkImproved}}) {
        if (on) {
          marks << QString::fromUtf8(mark);
        }
      }
      return marks;
    }
    case kPupilRole:
      // Rows follow the table's sort, so this is how a row is mapped back to its pupil.
      return line.pupil;
    default:
      return {};
  }
}

QVariant OverviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && section >= 0 && section < kOverviewColumns &&
      role == Qt::DisplayRole) {
    return QString::fromUtf8(kOverviewHeadings[static_cast<size_t>(section)]);
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

void MarksDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  if (index.column() != kMarksColumn) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The cell's background and selection as for any cell, then each mark in its colour.
  QStyleOptionViewItem plain = option;
  initStyleOption(&plain, index);
  // The text is cleared so the style draws the cell's background, selection and focus but not its
  // text, which the coloured marks replace.
  plain.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
  const QStringList marks = index.data(OverviewTableModel::kMarksRole).toStringList();
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  const QFontMetrics metrics(option.font);
  // Marks start one space in from the left edge: for marks [A, B], A is drawn there and kMarkJoin
  // + B right after A's width. A selected cell uses the highlighted text colour so the marks stay
  // readable on the selection.
  int x = option.rect.left() + metrics.horizontalAdvance(QLatin1Char(' '));
  painter->save();
  painter->setFont(option.font);
  for (int i = 0; i < marks.size(); ++i) {
    const QString text = (i == 0 ? QString() : QString::fromUtf8(kMarkJoin)) + marks[i];
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                             : QColourFromBgr(MarkColour(marks[i].toStdString())));
    const QRect cell(x, option.rect.top(), option.rect.right() - x, option.rect.height());
    painter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, text);
    x += metrics.horizontalAdvance(text);
  }
  // save and restore keep this font and pen from reaching the next cells painted.
  painter->restore();
}

}  // namespace numora
