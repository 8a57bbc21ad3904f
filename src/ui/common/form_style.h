#pragma once

// The style of the full-screen forms: the platform's own style, with the parts it draws at a
// fixed size (radio and check indicators, scroll bars, the combo box arrow) grown with the form's
// canvas as its text grows, and a plain thick frame on the command button with the focus, so
// that a keyboard user sees it on every button colour.

#include <QProxyStyle>
#include <QRadioButton>

namespace numora {

class FormStyle : public QProxyStyle {
  Q_OBJECT

 public:
  using QProxyStyle::QProxyStyle;

  // How much larger than at 1024 × 768 the form holding the widget is drawn (never below 1).
  static double factorFor(const QWidget* widget);

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
};

// Makes the application's style a FormStyle over the style in use; once per program.
void InstallFormStyle();

// An option of a group of view options that acts as one radio group for the keyboard: Tab stops
// only at the checked option of the group (at every option while none is checked), arrows move
// and check. A click reaches every option as before.
class GroupedOption : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void checkStateSet() override;
};

// Gives the options beside w (its parent's radio buttons) their Tab stops as above.
void UpdateOptionTabStops(const QWidget* w);

}  // namespace numora
