#include "ui/common/form_widget.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "core/platform/colour.h"
#include "ui/common/form_style.h"

namespace numora {

namespace {
constexpr double kTwipsPerPixel = 15.0;
constexpr double kPixelsPerPoint = 96.0 / 72.0;
}  // namespace

QColor QColourFromBgr(unsigned bbggrr) {
  const Rgb colour = FromBgr(bbggrr);
  return QColor(colour.red, colour.green, colour.blue);
}

void SetBackColour(QWidget* w, unsigned bbggrr) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, QColourFromBgr(bbggrr));
  p.setColor(QPalette::Button, QColourFromBgr(bbggrr));
  p.setColor(QPalette::Base, QColourFromBgr(bbggrr));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void SetForeColour(QWidget* w, unsigned bbggrr) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, QColourFromBgr(bbggrr));
  p.setColor(QPalette::ButtonText, QColourFromBgr(bbggrr));
  p.setColor(QPalette::Text, QColourFromBgr(bbggrr));
  w->setPalette(p);
}

FormWidget::FormWidget(QWidget* parent) : QWidget(parent) {
  InstallFormStyle();
  resize(1024, 768);
  setAutoFillBackground(true);
  SetFormFont(this);
}

FormWidget::Item* FormWidget::find(QWidget* w) {
  for (auto& it : items_) {
    if (it.widget == w) {
      return &it;
    }
  }
  return nullptr;
}

const FormWidget::Item* FormWidget::find(QWidget* w) const {
  for (const auto& it : items_) {
    if (it.widget == w) {
      return &it;
    }
  }
  return nullptr;
}

void FormWidget::place(QWidget* w, int left, int top, int width, int height) {
  Item* it = find(w);
  if (it == nullptr) {
    items_.push_back(Item{w, QRect(), 0, false});
    it = &items_.back();
  }
  it->twips = QRect(left, top, width, height);
  apply(*it);
}

void FormWidget::move(QWidget* w, int left, int top) {
  QRect r = twipRect(w);
  place(w, left, top, r.width(), r.height());
}

void FormWidget::resizeTwips(QWidget* w, int width, int height) {
  QRect r = twipRect(w);
  place(w, r.left(), r.top(), width < 0 ? r.width() : width, height < 0 ? r.height() : height);
}

QRect FormWidget::twipRect(QWidget* w) const {
  const Item* it = find(w);
  return it != nullptr ? it->twips : QRect();
}

void FormWidget::setFontPoints(QWidget* w, double points, bool bold) {
  Item* it = find(w);
  if (it == nullptr) {
    items_.push_back(Item{w, QRect(), 0, false});
    it = &items_.back();
    it->twips = QRect(-1, -1, -1, -1);
  }
  it->points = points;
  it->bold = bold;
  apply(*it);
}

void FormWidget::setBackColour(unsigned bbggrr) {
  SetBackColour(this, bbggrr);
}

void FormWidget::apply(Item& item) {
  QWidget* w = item.widget;
  if (w == nullptr) {
    return;
  }
  if (item.twips.width() >= 0 && item.twips != QRect(-1, -1, -1, -1)) {
    const double f = scale_ / kTwipsPerPixel;
    const bool topLevelChild = w->parentWidget() == this;
    const int x =
        static_cast<int>(std::lround(item.twips.left() * f)) + (topLevelChild ? offset_.x() : 0);
    const int y =
        static_cast<int>(std::lround(item.twips.top() * f)) + (topLevelChild ? offset_.y() : 0);
    const int right = static_cast<int>(std::lround((item.twips.left() + item.twips.width()) * f));
    const int bottom = static_cast<int>(std::lround((item.twips.top() + item.twips.height()) * f));
    const int left = static_cast<int>(std::lround(item.twips.left() * f));
    const int top = static_cast<int>(std::lround(item.twips.top() * f));
    w->setGeometry(x, y, std::max(0, right - left), std::max(0, bottom - top));
  }
  if (item.points > 0) {
    QFont font = w->font();
    font.setPixelSize(
        std::max(1, static_cast<int>(std::lround(item.points * kPixelsPerPoint * scale_))));
    font.setBold(item.bold);
    w->setFont(font);
  }
}

void FormWidget::relayout() {
  items_.erase(
      std::remove_if(items_.begin(), items_.end(), [](const Item& i) { return i.widget.isNull(); }),
      items_.end());
  for (auto& it : items_) {
    apply(it);
  }
}

void FormWidget::resizeEvent(QResizeEvent* event) {
  const QSize s = event->size();
  scale_ = std::min(s.width() / 1024.0, s.height() / 768.0);
  if (scale_ <= 0) {
    scale_ = 1.0;
  }
  offset_ = QPoint(static_cast<int>((s.width() - 1024.0 * scale_) / 2),
                   static_cast<int>((s.height() - 768.0 * scale_) / 2));
  relayout();
  QWidget::resizeEvent(event);
}

void FormWidget::showOnWholeScreen() {
  const QScreen* onScreen = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (onScreen != nullptr) {
    setGeometry(onScreen->geometry());
  }
  showFullScreen();
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
  // A command button lets Enter pass (it takes only Space); it reaches the form here.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const auto modifiers =
      event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
  if (enter && modifiers == Qt::NoModifier && !event->isAutoRepeat()) {
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (button != nullptr && button->window() == this && button->isEnabled() &&
        button->isVisible()) {
      button->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

void FormWidget::unloadWhenIdle() {
  hide();
  if (unloadPending_) {
    return;
  }
  unloadPending_ = true;
  if (busy_ == 0) {
    deleteLater();
  }
}

void FormWidget::previewKeys() {
  previewing_ = true;
  watchKeysOf(this);
}

void FormWidget::watchKeysOf(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) {
    child->installEventFilter(this);
  }
}

bool FormWidget::previewKey(QWidget* /*target*/, QKeyEvent* /*key*/) {
  return false;
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event) {
  if (previewing_ && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::ChildAdded) {
      // A control made later (a panel shown for a teacher, a list filled in) is watched as well.
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType()) {
        watchKeysOf(static_cast<QWidget*>(child));
      }
    } else if (event->type() == QEvent::KeyPress && widget->window() == this &&
               previewKey(widget, static_cast<QKeyEvent*>(event))) {
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// Characters stored in one byte of the text files (ASCII and half-width katakana) take one
// half-width cell; every other character takes two, as in a fixed-pitch Japanese font.
bool HalfWidth(char32_t c) {
  return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
}

// Paints the lines of a list as a classic platform list box does, whatever the style: a selected
// line is a solid band of the highlight colour with its text in the highlighted-text colour, also
// while the list does not have the focus. Some styles paint their own pale or grey selection, on
// which the white text of a selected line could hardly be read, so the band is painted here and
// the style is asked for the line as if it were not selected. Every line is as tall as the list's
// font, so a list made for a number of lines shows them whole whatever padding a style adds.
class ListLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    if ((opt.state & QStyle::State_Selected) != 0) {
      const QPalette::ColorGroup group =
          (opt.state & QStyle::State_Enabled) != 0 ? QPalette::Active : QPalette::Disabled;
      painter->fillRect(opt.rect, opt.palette.brush(group, QPalette::Highlight));
      const QBrush text = opt.palette.brush(group, QPalette::HighlightedText);
      opt.palette.setBrush(QPalette::Text, text);
      opt.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
    }
    paintLine(painter, opt, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The height of a line of text in the font, rounded up to whole pixels.
    size.setHeight(static_cast<int>(std::ceil(QFontMetricsF(option.font).height())));
    return size;
  }

 protected:
  // Paints one line, which is drawn as not selected, in the palette's text colour.
  virtual void paintLine(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
  }
};

// Paints a list line on a grid of half-width cells, as a fixed-pitch Japanese font shows it, so
// that the fields of the lines stay in columns whatever width the font gives characters such as
// "×", "①" or "Ⅰ".
class CellTextDelegate : public ListLineDelegate {
 public:
  using ListLineDelegate::ListLineDelegate;

 protected:
  void paintLine(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QFontMetricsF metrics(opt.font);
    const qreal baseline = r.top() + (r.height() - metrics.height()) / 2 + metrics.ascent();
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::Text));
    DrawOnCells(*painter, metrics, QPointF(r.left() + 2, baseline), text);
    painter->restore();
  }
};

void SetFamilies(QWidget* w, const QStringList& families) {
  QFont f = w->font();
  f.setFamilies(families);
  w->setFont(f);
}

}  // namespace

void DrawOnCells(QPainter& painter, const QFontMetricsF& metrics, QPointF at, const QString& text) {
  const qreal half = metrics.horizontalAdvance(QLatin1Char('0'));
  qreal x = at.x();
  for (qsizetype i = 0; i < text.size();) {
    char32_t c = text[i].unicode();
    qsizetype units = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      units = 2;
    }
    const QString ch = text.mid(i, units);
    const qreal cell = HalfWidth(c) ? half : 2 * half;
    painter.drawText(QPointF(x + (cell - metrics.horizontalAdvance(ch)) / 2, at.y()), ch);
    x += cell;
    i += units;
  }
}

void SetFormFont(QWidget* w) {
  SetFamilies(w, {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("MS UI Gothic")});
}

void ShowLinesAsListBox(QAbstractItemView* list) {
  list->setItemDelegate(new ListLineDelegate(list));
}

void ShowLinesOnCells(QAbstractItemView* list) {
  SetFamilies(list, {QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("MS Gothic"),
                     QStringLiteral("monospace")});
  list->setItemDelegate(new CellTextDelegate(list));
}

}  // namespace numora
