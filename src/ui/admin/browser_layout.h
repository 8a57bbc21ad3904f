#pragma once

// The results browser's layout: where each control stands, in twips of the 15360 × 11520 screen
// (inside its panel for the controls of the list and edit panels), and its font size.

#include <QLatin1String>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "ui/common/form_widget.h"

namespace numora::browser_layout {

struct Placement {
  const char* name;  // the control's objectName
  int left, top, width, height;
  double points;  // font size in points, 0 for the form's
  bool bold;
};

inline constexpr Placement kPlacements[] = {
    // The list panel.
    {"Picture2", 0, 0, 11640, 11520, 0, false},
    {"Label5", 240, 120, 9000, 480, 13, true},
    {"List1", 240, 660, 11160, 10080, 12, false},
    {"Command17", 240, 10860, 1800, 540, 12, true},
    {"Command18", 2160, 10860, 2040, 540, 12, true},
    {"statusLine", 4400, 10900, 7000, 460, 11, true},
    {"findCaption", 6200, 20, 5200, 300, 9, false},
    {"findBox", 6200, 300, 3300, 380, 11, false},
    {"findNext", 9600, 290, 1800, 400, 10, true},
    // The edit panel.
    {"Picture3", 11760, 660, 3360, 8400, 0, false},
    {"recordCaption", 120, 180, 1380, 420, 11, false},
    {"Label1", 1500, 60, 1740, 600, 18, true},
    {"Label2(1)", 120, 780, 1380, 420, 12, true},
    {"Label2(2)", 1500, 780, 1740, 420, 12, true},
    {"Combo1", 120, 1380, 3120, 480, 12, false},
    {"Label2(4)", 120, 1980, 3120, 420, 12, true},
    {"Text1(1)", 120, 2640, 1500, 600, 16, true},
    {"Label2(0)", 1680, 2700, 600, 480, 14, true},
    {"VScroll1", 2760, 2520, 360, 3480, 0, false},
    {"Command2", 120, 6300, 3120, 600, 12, true},
    {"Command3", 120, 7080, 1500, 600, 12, true},
    {"Command6", 1740, 7080, 1500, 600, 12, true},
    // The form.
    {"Command4", 11760, 10860, 3360, 540, 12, true},
    {"Picture1", 0, 0, FormWidget::kCanvasTwipsWidth, FormWidget::kCanvasTwipsHeight, 0, false},
    {"Label3", 0, 5160, FormWidget::kCanvasTwipsWidth, 1200, 28, true},
};

// Names the widget and places it on the form as the table says.
inline void Lay(FormWidget& form, QWidget* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  const auto* at =
      std::find_if(std::begin(kPlacements), std::end(kPlacements),
                   [name](const Placement& p) { return std::strcmp(p.name, name) == 0; });
  if (at == std::end(kPlacements)) {
    return;
  }
  form.place(widget, at->left, at->top, at->width, at->height);
  if (at->points > 0) {
    form.setFontPoints(widget, at->points, at->bold);
  }
}

}  // namespace numora::browser_layout
