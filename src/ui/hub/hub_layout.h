#pragma once

// The hub's layout in twips on the 15360 × 11520 canvas: every position and size of the form in
// one table, the level columns' rows included. Placements inside a panel are relative to it.

namespace numora::hub_layout {

struct Rect {
  int left;
  int top;
  int width;
  int height;
};

// Header: title, pupil and school, the two figure boxes (and their texts), the buttons.
inline constexpr Rect kTitle{300, 100, 3600, 720};
inline constexpr Rect kPupil{4000, 100, 4300, 480};
inline constexpr Rect kSchool{4000, 620, 4300, 360};
inline constexpr Rect kMinutesBox{8500, 130, 2300, 450};
inline constexpr Rect kTodayRunsBox{8500, 640, 2300, 450};
inline constexpr Rect kFigureBoxText{60, 30, 2180, 390};
inline constexpr Rect kDataButton{11100, 130, 1700, 560};
inline constexpr Rect kBackButton{13100, 130, 1900, 900};
inline constexpr Rect kGatePanel{4000, 2500, 7000, 4400};

// Selectors: the view and list button panels (each button 1560 twips right of the one before),
// the grade filter and period boxes.
inline constexpr Rect kViewPanel{300, 1150, 4800, 520};
inline constexpr Rect kListPanel{5300, 1150, 4800, 520};
inline constexpr Rect kFirstOption{100, 60, 1500, 400};
inline constexpr int kOptionStep = 1560;
inline constexpr Rect kGradeFilter{10300, 1180, 1900, 460};
inline constexpr Rect kPeriod{12400, 1180, 2700, 460};

// The title above the lists and the chart button beside it.
inline constexpr Rect kListTitle{300, 1800, 8000, 400};
inline constexpr Rect kChartButton{8500, 1740, 1700, 480};

// The level columns share kColumnsWidth from kColumnsLeft; their rows start just below the list
// title and are, top to bottom: number and name, start button (or the over-practice notice),
// heads, figures, recent period, score list, target line. The number takes the first fifth of
// the width and the name the rest, the heads and figures split it in halves.
inline constexpr double kColumnsLeft = 0.02 * 15360;
inline constexpr double kColumnsWidth = 14592;
inline constexpr double kColumnsTop = 1800 + 1.05 * 400;
inline constexpr double kNumberShare = 0.2;
inline constexpr double kNameShare = 0.8;
inline constexpr int kNameHeight = 420;
inline constexpr int kStartHeight = 560;
inline constexpr int kHeadHeight = 330;
inline constexpr int kFiguresHeight = 330;
inline constexpr int kRecentHeight = 330;
inline constexpr int kListHeight = 6560;
inline constexpr int kTargetHeight = 330;

// Covers: the whole form, and the columns from the list title to kColumnsBottom, each with its
// progress bar and text (relative to the cover).
inline constexpr Rect kCover{0, 0, 15360, 11520};
inline constexpr Rect kCoverProgress{4680, 6200, 6000, 360};
inline constexpr Rect kCoverText{2680, 5000, 10000, 900};
inline constexpr int kColumnsBottom = 11100;
inline constexpr Rect kListCover{0, 1800, 15360, kColumnsBottom - 1800};
inline constexpr Rect kListCoverProgress{4680, 4600, 6000, 360};
inline constexpr Rect kListCoverText{2680, 3400, 10000, 900};

}  // namespace numora::hub_layout
