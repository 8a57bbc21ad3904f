/*
 * Serves the browser's lines to a list view through a model that holds only a pointer to the core
 * list and builds each line's text when it is asked for. The view also gets a heading widget
 * placed in a top viewport margin. placeHeading sizes that margin to 1.3 font heights and lays the
 * heading over it. It runs again on a resize, a font change or new heading text, and sideways
 * scrolling repaints the heading so it follows the columns.
 */
#include "ui/admin/browser_list_model.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QString>
#include <algorithm>
#include <cmath>
#include <string>

#include "ui/common/form_widget.h"

namespace numora {

namespace {

// The heads line: painted on the half-width cells of the list's font, from where the lines'
// text starts, less the list's sideways scroll.
class ColumnHeads : public QWidget {
 public:
  ColumnHeads(QListView* list, QWidget* parent) : QWidget(parent), list_(list) {
    setObjectName(QStringLiteral("columnHeads"));
    // The paint event fills the whole rectangle itself, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void setText(const QString& text) {
    text_ = text;
    setAccessibleName(text.simplified());
    update();
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
    p.setPen(palette().color(QPalette::ButtonText));
    QFont f = list_->font();
    f.setBold(true);
    p.setFont(f);
    const QFontMetricsF metrics(f);
    // Where the delegate starts a line's text: the line's left edge, the style's text margin and
    // two pixels.
    const int margin =
        list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1;
    // Subtracting the horizontal scroll value keeps each head over its column while the lines
    // scroll sideways.
    const qreal left = margin + 2 - list_->horizontalScrollBar()->value();
    // Centres the text's height within the heading, then adds the ascent to reach the baseline.
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    DrawOnCells(p, metrics, QPointF(left, baseline), text_);
  }

 private:
  QListView* list_;
  QString text_;
};

}  // namespace

void BrowserListModel::reset(const BrowserList* list) {
  beginResetModel();
  list_ = list;
  endResetModel();
}

int BrowserListModel::rowCount(const QModelIndex& parent) const {
  // A list model has no children: only the invalid root has rows, and with no list there are none.
  return parent.isValid() || list_ == nullptr ? 0 : static_cast<int>(list_->size());
}

QVariant BrowserListModel::data(const QModelIndex& index, int role) const {
  // A row out of range gives an empty value instead of asking the core list for it.
  if (list_ == nullptr || !index.isValid() || index.row() >= static_cast<int>(list_->size())) {
    return {};
  }
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    const std::string line = list_->Line(static_cast<size_t>(index.row()));
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  }
  return {};
}

BrowserListView::BrowserListView(QWidget* parent) : QListView(parent) {
  heading_ = new ColumnHeads(this, this);
}

void BrowserListView::setHeading(const QString& heading) {
  static_cast<ColumnHeads*>(heading_)->setText(heading);
  placeHeading();
}

QString BrowserListView::heading() const {
  return static_cast<ColumnHeads*>(heading_)->text();
}

void BrowserListView::placeHeading() {
  // For example, a font height of 16 pixels gives ceil(20.8) = 21 pixels.
  const int height = static_cast<int>(std::ceil(QFontMetricsF(font()).height() * 1.3));
  setViewportMargins(0, height, 0, 0);
  const QRect area = viewport()->geometry();
  // The heading sits in the margin directly above the viewport and is as wide as the viewport.
  heading_->setGeometry(area.left(), area.top() - height, area.width(), height);
  heading_->update();
}

void BrowserListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  placeHeading();
}

void BrowserListView::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  if (dx != 0) {
    heading_->update();
  }
}

void BrowserListView::changeEvent(QEvent* event) {
  QListView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    placeHeading();
  }
}

}  // namespace numora
