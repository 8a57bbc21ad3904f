#pragma once

// The class overview's layout: where each control stands, in twips of the 15360 × 11520 screen
// (inside its panel for the controls of the cover), and its font size.

#include <QWidget>

#include "ui/common/form_placement.h"
#include "ui/common/form_widget.h"

namespace numora::overview_layout {

inline constexpr FormPlacement kPlacements[] = {
    // The choice of the period and the grade.
    {"titleLabel", 240, 120, 3000, 600, 20, true},
    {"periodCaption", 3400, 210, 800, 420, 12, true},
    {"fromDateEdit", 4200, 150, 2200, 500, 12, false},
    {"periodDash", 6450, 210, 400, 420, 12, true},
    {"toDateEdit", 6900, 150, 2200, 500, 12, false},
    {"gradeCaption", 9400, 210, 800, 420, 12, true},
    {"gradeFilterBox", 10200, 150, 1900, 500, 12, false},
    {"showButton", 12300, 120, 1500, 560, 12, true},
    // What the table shows, the privacy switch, the table and the key of the marks.
    {"captionLine", 240, 800, 5900, 420, 12, true},
    {"classCaption", 6200, 810, 500, 420, 12, true},
    {"classFilterBox", 6700, 750, 1300, 500, 12, false},
    {"orderCaption", 8100, 810, 800, 420, 12, true},
    {"orderBox", 8900, 750, 1900, 500, 12, false},
    {"privacyBox", 10950, 780, 4170, 460, 11, true},
    {"overviewTable", 240, 1320, 14880, 7080, 11, false},
    {"markKey0", 240, 8480, 14880, 340, 10.5, false},
    {"markKey1", 240, 8820, 14880, 340, 10.5, false},
    {"markKey2", 240, 9160, 14880, 340, 10.5, false},
    {"chartHint", 240, 9500, 14880, 340, 10.5, false},
    // What can be done with the lines.
    {"sheetsButton", 240, 9960, 2400, 620, 12, true},
    {"ranksBox", 2760, 10040, 2000, 460, 11, false},
    {"overviewPrintButton", 4800, 9960, 2100, 620, 12, true},
    {"overviewCsvButton", 7020, 9960, 2500, 620, 12, true},
    {"summaryCsvButton", 9640, 9960, 3100, 620, 12, true},
    {"backButton", 12960, 9960, 2160, 620, 14, true},
    {"statusLine", 240, 10760, 14880, 420, 11, true},
    // The cover over the table while the results are read or pages printed.
    {"cover", 240, 1320, 14880, 7080, 0, false},
    {"coverLabel", 0, 2600, 14880, 700, 20, true},
    {"coverProgress", 2400, 3500, 10080, 420, 0, false},
    // The chart of one pupil, over the table.
    {"chartPanel", 120, 780, 15120, 10500, 0, false},
};

// Names the widget by its role and places it on the form as the table says.
inline void Lay(FormWidget& form, QWidget* widget, const char* role) {
  LayByRole(form, widget, role, kPlacements);
}

}  // namespace numora::overview_layout
