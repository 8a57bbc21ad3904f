#pragma once

// Where the drill window's controls lie, in twips on the 15360 × 11520 canvas, with their fonts
// and colours. Positions are relative to the control's panel: the status panel along the top,
// the drill area below it, the hint panel inside the drill area, the cover over the whole form.

#include <array>

#include "core/app/pupil_screen_texts.h"
#include "ui/common/form_widget.h"

namespace numora::drill_layout {

// Colours, &H00BBGGRR.
inline constexpr unsigned kStatusColour = 0xFFF0E0;  // light blue
inline constexpr unsigned kDrillColour = 0xF8ECDC;   // pale blue
inline constexpr unsigned kLightYellow = 0xC0FFFF;
inline constexpr unsigned kHintYellow = 0x80FFFF;
inline constexpr unsigned kPink = 0xC0C0FF;
inline constexpr unsigned kGreen = 0x00FF00;
inline constexpr unsigned kWhite = 0xFFFFFF;
inline constexpr unsigned kLightGreen = 0x80FF80;
inline constexpr unsigned kBlue = 0xFF0000;
inline constexpr unsigned kRed = 0x0000FF;
inline constexpr unsigned kCoverColour = 0xF0F0F0;
// No colour of its own: the control keeps the default text colour.
inline constexpr unsigned kPlain = 0xFFFFFFFF;

enum class Align { kLeft, kRight, kCentre };

// A label: its role name, fixed caption (empty for one the window fills in), place and
// size, font and text colour.
struct LabelSpec {
  const char* role;
  const char* text;
  int left;
  int top;
  int width;
  int height;
  double points;
  bool bold;
  Align align;
  unsigned colour;
};

struct Rect {
  int left;
  int top;
  int width;
  int height;
};

inline constexpr int kFormWidth = FormWidget::kCanvasTwipsWidth;
inline constexpr int kFormHeight = FormWidget::kCanvasTwipsHeight;
inline constexpr int kStatusHeight = 1620;

// ---- Status panel ----

// First line: title, pupil, school, level and the problems remaining.
// clang-format off
constexpr LabelSpec kTitle{"titleLabel", "", 120, 60, 3300, 520, 16.8, true, Align::kLeft, kPlain};
constexpr LabelSpec kPupilName{"pupilNameLabel", "", 3550, 80, 3000, 480, 14, true, Align::kLeft, kPlain};
constexpr LabelSpec kSchoolName{"schoolNameLabel", "", 6650, 100, 3000, 440, 11, false, Align::kLeft, kPlain};
constexpr LabelSpec kLevelName{"levelNameLabel", "", 9750, 80, 1800, 480, 14, true, Align::kLeft, kPlain};
constexpr LabelSpec kRemainingCaption{"remainingCaption", numora::kRemainingCaption, 11800, 100, 900, 440, 14, false, Align::kLeft, kPlain};
constexpr LabelSpec kRemaining{"remainingLabel", "", 12700, 40, 1000, 560, 20, true, Align::kCentre, kRed};
constexpr LabelSpec kProblemsCaption{"problemsCaption", numora::kProblemsCaption, 13750, 100, 600, 440, 14, false, Align::kLeft, kPlain};
// clang-format on

// Second line: elapsed time, minutes since the start and today's run numbers.
// clang-format off
constexpr LabelSpec kTimeCaption{"timeCaption", kElapsedCaption, 120, 640, 1050, 420, 12, false, Align::kLeft, kPlain};
constexpr LabelSpec kElapsed{"elapsedLabel", "", 1170, 600, 1000, 480, 16, true, Align::kRight, kBlue};
constexpr LabelSpec kMinutes{"minutesLabel", "", 3600, 620, 550, 460, 13, true, Align::kRight, kPlain};
constexpr LabelSpec kTodayRunNumber{"todayRunNumberLabel", "", 5500, 620, 450, 460, 13, true, Align::kRight, kPlain};
constexpr LabelSpec kLevelRunNumber{"levelRunNumberLabel", "", 8350, 620, 600, 460, 13, true, Align::kRight, kPlain};
// clang-format on
// The words between the figures, "statusWord0" … "statusWord5" from left to right.
inline constexpr std::array<LabelSpec, 6> kStatusWords{{
    {"statusWord", kStatusCaptions[0], 2600, 640, 1000, 420, 12, false, Align::kLeft, kPlain},
    {"statusWord", kStatusCaptions[1], 4150, 640, 450, 420, 12, false, Align::kLeft, kPlain},
    {"statusWord", kStatusCaptions[2], 4800, 640, 700, 420, 12, false, Align::kLeft, kPlain},
    {"statusWord", kStatusCaptions[3], 5950, 640, 700, 420, 12, false, Align::kLeft, kPlain},
    {"statusWord", kStatusCaptions[4], 6850, 640, 1500, 420, 12, false, Align::kLeft, kPlain},
    {"statusWord", kStatusCaptions[5], 8950, 640, 700, 420, 12, false, Align::kLeft, kPlain},
}};

// Third line: the time bar. Its coloured parts grow from the left end of the white bar.
inline constexpr Rect kTimeBar{120, 1140, 6000, 300};
// The short red mark at the end of the time limit.
inline constexpr Rect kLimitMark{kTimeBar.left + kTimeBar.width, kTimeBar.top - 60, 60,
                                 kTimeBar.height + 120};

// The countdown squares: three groups of ten, each after its caption. Group g holds squares
// 10 + 10g … 19 + 10g, named "countdownSquare10" … "countdownSquare39" by their number.
struct SquareGroup {
  const char* captionRole;
  const char* caption;
  unsigned colour;
};
inline constexpr std::array<SquareGroup, 3> kSquareGroups{{
    {"bestCaption", kSquaresCaptions[0], 0x008000},      // green
    {"yourBestCaption", kSquaresCaptions[1], 0x00C0C0},  // olive
    {"passCaption", kSquaresCaptions[2], 0x0000C0},      // red
}};
inline constexpr int kSquaresLeft = 6600;
inline constexpr int kSquareGroupWidth = 2900;
inline constexpr int kSquareCaptionWidth = 820;
inline constexpr int kSquareCaptionHeight = 420;
inline constexpr double kSquareCaptionPoints = 9;
inline constexpr int kSquareSize = 180;
inline constexpr int kSquareStep = 200;

// ---- Drill area ----

// The board: tile n ("tile1" … "tile100") in column c = (n − 1) mod 10 and row r = (n − 1) div 10
// (both from 0) lies at kBoardLeft + c × kTileWidth, kBoardTop + r × kTileHeight, the tiles
// touching each other.
inline constexpr int kBoardLeft = 2490;
inline constexpr int kBoardTop = 1575;
inline constexpr int kTileWidth = 1005;
inline constexpr int kTileHeight = 825;
inline constexpr double kTilePoints = 20;
inline constexpr int kBoardRight = kBoardLeft + 10 * kTileWidth;

// clang-format off
constexpr LabelSpec kTargetNumber{"targetLabel", "", kBoardLeft, 100, 1800, 720, 28, true, Align::kCentre, kPlain};
constexpr LabelSpec kInstruction{"instructionLabel", kInstructionText, kBoardLeft + 1900, 100, 6800, 720, 24, true, Align::kLeft, kPlain};
// clang-format on

// The hint panel above the board: slot k (from 1, "hintSlot1" …) at kSlotFirstLeft + (k − 1) ×
// kSlotStep. The panel is as wide as the target's slots need.
inline constexpr int kHintLeft = 1100;
inline constexpr int kHintTop = 880;
inline constexpr int kHintHeight = 620;
inline constexpr int kSlotFirstLeft = 1350;
inline constexpr int kSlotStep = 1050;
inline constexpr int kSlotWidth = 600;
inline constexpr int kSlotTop = 60;
inline constexpr int kSlotHeight = 500;
inline constexpr double kSlotPoints = 18;
inline constexpr int kHintMargin = 150;
constexpr int HintPanelWidth(int slotCount) {
  return kSlotFirstLeft + (slotCount - 1) * kSlotStep + kSlotWidth + kHintMargin;
}
// clang-format off
constexpr LabelSpec kHintCaption{"hintCaption", numora::kHintCaption, 60, 85, 1150, 450, 14, true, Align::kCentre, kPlain};
// clang-format on

inline constexpr Rect kJudgeButton{kBoardRight + 250, kBoardTop, 2000, 10 * kTileHeight};
inline constexpr double kJudgePoints = 28;

// ---- Cover shown while the run is recorded ----

// Its captions sit above the middle of the screen, where the small wait window appears during
// the wait at the end of the run.
// clang-format off
constexpr LabelSpec kRecording{"recordingLabel", kRecordingText, 1500, 2700, 12360, 1600, 54, true, Align::kCentre, kPlain};
constexpr LabelSpec kTimeOut{"timeOutLabel", kTimeOutText, 1500, 2700, 12360, 1600, 54, true, Align::kCentre, kRed};
// clang-format on

}  // namespace numora::drill_layout
