#pragma once

// The results browser's layout: where each control stands, in twips of the 15360 × 11520 screen
// (inside its panel for the controls of the list and edit panels), and its font size.

#include <QWidget>

#include "ui/common/form_placement.h"
#include "ui/common/form_widget.h"

namespace numora::browser_layout {

inline constexpr FormPlacement kPlacements[] = {
    // The list panel.
    {"listPanel", 0, 0, 11640, 11520, 0, false},
    {"instructionLabel", 240, 120, 9000, 480, 13, true},
    {"resultsList", 240, 660, 11160, 10080, 12, false},
    {"printButton", 240, 10860, 1800, 540, 12, true},
    {"exportButton", 2160, 10860, 2040, 540, 12, true},
    {"logButton", 4320, 10860, 1800, 540, 12, true},
    {"statusLine", 6240, 10900, 5160, 460, 11, true},
    {"findCaption", 6200, 20, 5200, 300, 9, false},
    {"findBox", 6200, 300, 3300, 380, 11, false},
    {"findNextButton", 9600, 290, 1800, 400, 10, true},
    // The correction log, over the list (inside the list panel).
    {"logPanel", 240, 660, 11160, 10080, 0, false},
    {"logHeading", 120, 60, 10900, 600, 11, false},
    {"logList", 120, 720, 10900, 8600, 11, false},
    {"logCloseButton", 120, 9420, 2400, 540, 12, true},
    // The edit panel.
    {"editPanel", 11760, 660, 3360, 8400, 0, false},
    {"recordCaption", 120, 180, 1380, 420, 11, false},
    {"recordLabel", 1500, 60, 1740, 600, 18, true},
    {"levelLabel", 120, 780, 1380, 420, 12, true},
    {"dateLabel", 1500, 780, 1740, 420, 12, true},
    {"pupilChooser", 120, 1380, 3120, 480, 12, false},
    {"gradeLabel", 120, 1980, 3120, 420, 12, true},
    {"timeBox", 120, 2640, 1500, 600, 16, true},
    {"secondsLabel", 1680, 2700, 600, 480, 14, true},
    {"timeScrollBar", 2760, 2520, 360, 3480, 0, false},
    {"changeButton", 120, 6300, 3120, 600, 12, true},
    {"deleteButton", 120, 7080, 1500, 600, 12, true},
    {"cancelButton", 1740, 7080, 1500, 600, 12, true},
    // The form.
    {"backButton", 11760, 10860, 3360, 540, 12, true},
    {"cover", 0, 0, FormWidget::kCanvasTwipsWidth, FormWidget::kCanvasTwipsHeight, 0, false},
    {"waitLabel", 0, 5160, FormWidget::kCanvasTwipsWidth, 1200, 28, true},
};

// Names the widget by its role and places it on the form as the table says.
inline void Lay(FormWidget& form, QWidget* widget, const char* role) {
  LayByRole(form, widget, role, kPlacements);
}

}  // namespace numora::browser_layout
