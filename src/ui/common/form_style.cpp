/*
 * Wraps the platform style in a proxy that draws fixed-size parts larger on forms drawn larger and
 * gives focused buttons and lists a plain thick frame. factorFor walks up to the nearest
 * FormWidget and takes its scale, never below 1. pixelMetric, subControlRect and
 * drawComplexControl each grow their part by that factor. InstallFormStyle puts the proxy over a
 * new instance of the current style. GroupedOption re-runs UpdateOptionTabStops after each check
 * change, so Tab stops follow the checked option among its siblings.
 */
#include "ui/common/form_style.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

#include "ui/common/form_widget.h"

namespace numora {

namespace {

// The frame of a list box in a form: wide enough to show the focus plainly.
constexpr int kListFrameWidth = 3;

// True only for list views whose top-level window is a FormWidget, so lists in other windows keep
// the style's own frame.
bool ListInForm(const QWidget* widget) {
  return qobject_cast<const QListView*>(widget) != nullptr &&
         qobject_cast<const FormWidget*>(widget->window()) != nullptr;
}

}  // namespace

double FormStyle::factorFor(const QWidget* widget) {
  // The first FormWidget found from the widget upward gives the factor, so a form nested in
  // another uses its own scale; a form scaled 0.8 still gives 1.0.
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (const auto* form = qobject_cast<const FormWidget*>(w)) {
      return std::max(1.0, form->scale());
    }
  }
  return 1.0;
}

int FormStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                           const QWidget* widget) const {
  const int base = QProxyStyle::pixelMetric(metric, option, widget);
  // A list in a form gets a frame at least 3 pixels wide at any scale; this metric is not scaled
  // below.
  if (metric == PM_DefaultFrameWidth && ListInForm(widget)) {
    return std::max(base, kListFrameWidth);
  }
  switch (metric) {
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_RadioButtonLabelSpacing:
    case PM_CheckBoxLabelSpacing:
    case PM_ScrollBarExtent:
    case PM_ScrollBarSliderMin:
      // A 13-pixel indicator on a form scaled 1.5 becomes lround(19.5) = 20.
      return static_cast<int>(std::lround(base * factorFor(widget)));
    default:
      return base;
  }
}

namespace {

// The combo box arrow's part of the box, widened by the form's factor.
int ArrowGrowth(const QRect& arrow, double factor) {
  // An arrow 20 pixels wide at factor 1.5 grows by lround(10) = 10.
  return static_cast<int>(std::lround(arrow.width() * (factor - 1.0)));
}

}  // namespace

QRect FormStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                SubControl sub, const QWidget* widget) const {
  QRect r = QProxyStyle::subControlRect(control, option, sub, widget);
  const double f = factorFor(widget);
  if (control != CC_ComboBox || f <= 1.0) {
    return r;
  }
  // The arrow is asked for separately because sub may name another part; the arrow widens leftward
  // by grow and the edit field narrows by the same, so the two still meet.
  const QRect arrow = QProxyStyle::subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
  const int grow = ArrowGrowth(arrow, f);
  if (sub == SC_ComboBoxArrow) {
    r.setLeft(r.left() - grow);
  } else if (sub == SC_ComboBoxEditField) {
    r.setRight(r.right() - grow);
  }
  return r;
}

void FormStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  const double f = factorFor(widget);
  // Below 1.05 the style's own arrow is left alone.
  if (control != CC_ComboBox || f <= 1.05) {
    return;
  }
  // The style's own arrow keeps its size: a larger one over it, in the middle of the wider part.
  const QRect arrow = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
  // A downward triangle 8 × 4.5 pixels at factor 1; at factor 2 it is 16 × 9.
  const double w = 8.0 * f;
  const double h = 4.5 * f;
  const QPointF c = QRectF(arrow).center();
  QPainterPath path;
  path.moveTo(c.x() - w / 2, c.y() - h / 2);
  path.lineTo(c.x() + w / 2, c.y() - h / 2);
  path.lineTo(c.x(), c.y() + h / 2);
  path.closeSubpath();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->fillPath(
      path, option->palette.color(
                (option->state & State_Enabled) != 0 ? QPalette::Active : QPalette::Disabled,
                QPalette::ButtonText));
  painter->restore();
}

void FormStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  // Painted after the base style, the four bands cover its frame; the return keeps lists out of
  // the button case.
  if (element == CE_ShapedFrame && (option->state & State_HasFocus) != 0 && ListInForm(widget)) {
    // A list with the focus: its frame drawn solid black.
    const QRect r = option->rect;
    const int w = kListFrameWidth;
    painter->fillRect(QRect(r.left(), r.top(), r.width(), w), Qt::black);
    painter->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), Qt::black);
    painter->fillRect(QRect(r.left(), r.top(), w, r.height()), Qt::black);
    painter->fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), Qt::black);
    return;
  }
  // Only a push button with the focus in a FormWidget window gets the frame; a null widget is
  // passed on as null.
  if (element != CE_PushButton || (option->state & State_HasFocus) == 0 ||
      qobject_cast<const FormWidget*>(widget != nullptr ? widget->window() : nullptr) == nullptr) {
    return;
  }
  // The focus: a black frame inside the button's edge with a white line inside it.
  const double f = factorFor(widget);
  // At factor 1 the pen is 3 pixels wide and inset 3; at factor 2 both are 6.
  const int w = std::max(3, static_cast<int>(std::lround(3 * f)));
  const int inset = std::max(2, static_cast<int>(std::lround(3 * f)));
  const QRect r = option->rect.adjusted(inset, inset, -inset, -inset);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(Qt::black, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter->setBrush(Qt::NoBrush);
  // The pen straddles the rectangle's edge, so pulling in by half keeps the black band inside r;
  // the white line lies just inside it.
  const int half = w / 2;
  painter->drawRect(r.adjusted(half, half, -half - 1, -half - 1));
  painter->setPen(QPen(Qt::white, 1));
  painter->drawRect(r.adjusted(w, w, -w - 1, -w - 1));
  painter->restore();
}

void InstallFormStyle() {
  // Returns at once if installed, so every FormWidget constructor may call this.
  if (qobject_cast<FormStyle*>(QApplication::style()) != nullptr) {
    return;
  }
  QStyle* base = QStyleFactory::create(QApplication::style()->name());
  QApplication::setStyle(new FormStyle(base));
}

void UpdateOptionTabStops(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  if (parent == nullptr) {
    return;
  }
  const QList<QRadioButton*> options =
      parent->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
  // While no option is checked every option is a Tab stop; once one is, the others take focus by
  // click only.
  const bool anyChecked = std::any_of(options.begin(), options.end(),
                                      [](const QRadioButton* o) { return o->isChecked(); });
  for (QRadioButton* o : options) {
    const bool stop = o->isChecked() || !anyChecked;
    o->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

void GroupedOption::checkStateSet() {
  // The base call runs first, so isChecked already gives the new state when the stops are set.
  QRadioButton::checkStateSet();
  UpdateOptionTabStops(this);
}

}  // namespace numora
