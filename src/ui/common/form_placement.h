#pragma once

// A window's layout as a table of placements: where each control stands, in twips of the
// 15360 × 11520 screen (inside its panel for the controls of a panel), and its font size, found by
// the control's role. The windows keep their own tables and lay every control through LayByRole.

#include <QLatin1String>
#include <QWidget>
#include <cstring>
#include <span>

#include "ui/common/form_widget.h"

namespace numora {

struct FormPlacement {
  const char* role;  // the control's role, its objectName
  int left, top, width, height;
  double points;  // font size in points, 0 for the form's
  bool bold;
};

// Names the widget by its role and places it on the form as the table says; a role the table does
// not hold keeps the widget where it is.
inline void LayByRole(FormWidget& form, QWidget* widget, const char* role,
                      std::span<const FormPlacement> table) {
  widget->setObjectName(QLatin1String(role));
  for (const FormPlacement& at : table) {
    if (std::strcmp(at.role, role) != 0) {
      continue;
    }
    form.place(widget, at.left, at.top, at.width, at.height);
    if (at.points > 0) {
      form.setFontPoints(widget, at.points, at.bold);
    }
    return;
  }
}

}  // namespace numora
