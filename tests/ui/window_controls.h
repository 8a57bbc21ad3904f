#pragma once

// The windows' controls for the tests, found by their old control names (objectName) as
// assistive tools find them. Arrays of controls carry their index in the name: "Label1(7)".
// Each helper stops the test program with the missing name rather than return nothing.

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTableWidget>
#include <QTimer>
#include <QtGlobal>
#include <cstddef>

#include "ui/admin/standards_editor_window.h"
#include "ui/drill/drill_window.h"
#include "ui/drill/evaluation_window.h"
#include "ui/hub/hub_window.h"
#include "ui/roster/name_selection_window.h"
#include "ui/roster/version_window.h"
#include "ui/startup/splash_window.h"
#include "ui/startup/wait_window.h"
#include "ui_test_support.h"

// Found through the window's type, so a test writes JudgeButton(drill) or Tile(drill, 7).
namespace numora {

using testing::Control;

inline QPushButton* JudgeButton(const DrillWindow* w) {
  return Control<QPushButton>(w, "Command1");
}
inline BoardTile* Tile(const DrillWindow* w, std::size_t i) {
  return Control<BoardTile>(w, Indexed("Label1", static_cast<int>(i)));
}
inline QLabel* TargetNumber(const DrillWindow* w) {
  return Control<QLabel>(w, "Label2");
}
inline QLabel* Instruction(const DrillWindow* w) {
  return Control<QLabel>(w, "Label3");
}
inline QLabel* HintCaption(const DrillWindow* w) {
  return Control<QLabel>(w, "Label4");
}
inline QLabel* HintSlot(const DrillWindow* w, std::size_t i) {
  return Control<QLabel>(w, Indexed("Label5", static_cast<int>(i)));
}
inline QFrame* HintPanel(const DrillWindow* w) {
  return Control<QFrame>(w, "Picture1");
}
inline QFrame* DrillArea(const DrillWindow* w) {
  return Control<QFrame>(w, "Picture2");
}
inline QLabel* RecordingCaption(const DrillWindow* w) {
  return Control<QLabel>(w, "lblsss1");
}
inline QLabel* TimeOutCaption(const DrillWindow* w) {
  return Control<QLabel>(w, "lblsss2");
}
inline QLabel* ElapsedSeconds(const DrillWindow* w) {
  return Control<QLabel>(w, "sLabel10");
}
inline QLabel* LevelRunNumber(const DrillWindow* w) {
  return Control<QLabel>(w, "sLabel11");
}
inline QLabel* TodayRunNumber(const DrillWindow* w) {
  return Control<QLabel>(w, "sLabel12");
}
inline QLabel* MinutesSinceStart(const DrillWindow* w) {
  return Control<QLabel>(w, "sLabel13");
}
inline QLabel* SchoolName(const DrillWindow* w) {
  return Control<QLabel>(w, "sLabel14");
}
inline QLabel* StatusWord(const DrillWindow* w, std::size_t i) {
  return Control<QLabel>(w, Indexed("sLabel16", static_cast<int>(i)));
}
inline QLabel* SquareCaption(const DrillWindow* w, std::size_t i) {
  return Control<QLabel>(w, Indexed("sLabel17", static_cast<int>(i)));
}
inline QLabel* DrillTitle(const DrillWindow* w) {
  return Control<QLabel>(w, "sLabel2");
}
inline QLabel* RemainingCaption(const DrillWindow* w) {
  return Control<QLabel>(w, "sLabel4");
}
inline QLabel* TimeCaption(const DrillWindow* w) {
  return Control<QLabel>(w, "sLabel5");
}
inline QLabel* ProblemsCaption(const DrillWindow* w) {
  return Control<QLabel>(w, "sLabel6");
}
inline QLabel* PupilName(const DrillWindow* w) {
  return Control<QLabel>(w, "sLabel7");
}
inline QLabel* LevelName(const DrillWindow* w) {
  return Control<QLabel>(w, "sLabel8");
}
inline QLabel* RemainingProblems(const DrillWindow* w) {
  return Control<QLabel>(w, "sLabel9");
}
inline QFrame* StatusPanel(const DrillWindow* w) {
  return Control<QFrame>(w, "sPicture1");
}
inline QFrame* RecordingCover(const DrillWindow* w) {
  return Control<QFrame>(w, "sPicture2");
}
inline QFrame* CountdownSquare(const DrillWindow* w, std::size_t i) {
  return Control<QFrame>(w, Indexed("sPicture3", static_cast<int>(i)));
}
inline QFrame* ElapsedBar(const DrillWindow* w) {
  return Control<QFrame>(w, "sShape2");
}
inline QFrame* TargetBar(const DrillWindow* w) {
  return Control<QFrame>(w, "sShape3");
}
inline QFrame* MinimumBar(const DrillWindow* w) {
  return Control<QFrame>(w, "sShape4");
}
inline QFrame* TimeBar(const DrillWindow* w) {
  return Control<QFrame>(w, "sShape5");
}
inline QFrame* RedBar(const DrillWindow* w) {
  return Control<QFrame>(w, "sShape7");
}
inline QFrame* LimitMark(const DrillWindow* w) {
  return Control<QFrame>(w, "sShape8");
}
inline QTimer* RunClock(const DrillWindow* w) {
  return Control<QTimer>(w, "sTimer1");
}
inline QTimer* StatusRefresh(const DrillWindow* w) {
  return Control<QTimer>(w, "sTimer2");
}
inline QPushButton* MenuButton(const EvaluationWindow* w) {
  return Control<QPushButton>(w, "Command4");
}
inline QPushButton* AgainButton(const EvaluationWindow* w) {
  return Control<QPushButton>(w, "Command5");
}
inline QLabel* Background(const EvaluationWindow* w) {
  return Control<QLabel>(w, "Image1");
}
inline QLabel* GoalCaption(const EvaluationWindow* w) {
  return Control<QLabel>(w, "Label1");
}
inline QLabel* LevelRunsToday(const EvaluationWindow* w) {
  return Control<QLabel>(w, "Label13");
}
inline QLabel* RunsToday(const EvaluationWindow* w) {
  return Control<QLabel>(w, "Label14");
}
inline QLabel* Title(const EvaluationWindow* w) {
  return Control<QLabel>(w, "Label15");
}
inline QLabel* LevelName(const EvaluationWindow* w) {
  return Control<QLabel>(w, "Label16");
}
inline QLabel* PupilName(const EvaluationWindow* w) {
  return Control<QLabel>(w, "Label17");
}
inline QLabel* RunTimeLine(const EvaluationWindow* w) {
  return Control<QLabel>(w, "Label18");
}
inline QLabel* PointsLabel(const EvaluationWindow* w) {
  return Control<QLabel>(w, "Label19");
}
inline QLabel* ClearLine(const EvaluationWindow* w) {
  return Control<QLabel>(w, "Label2");
}
inline QLabel* Message(const EvaluationWindow* w) {
  return Control<QLabel>(w, "Label20");
}
inline QFrame* GoalPanel(const EvaluationWindow* w) {
  return Control<QFrame>(w, "Picture1");
}
inline QTimer* ButtonsTimer(const EvaluationWindow* w) {
  return Control<QTimer>(w, "Timer1");
}
// The hub, by what the pupil sees; a level's controls by its level number.
inline QComboBox* GradeFilter(const HubWindow* w) {
  return Control<QComboBox>(w, "Combo1");
}
inline QComboBox* PeriodBox(const HubWindow* w) {
  return Control<QComboBox>(w, "Combo2");
}
inline QPushButton* BackButton(const HubWindow* w) {
  return Control<QPushButton>(w, "Command1");
}
inline QPushButton* DataButton(const HubWindow* w) {
  return Control<QPushButton>(w, "Command8");
}
inline QLabel* TitleLabel(const HubWindow* w) {
  return Control<QLabel>(w, "Label11");
}
inline QLabel* PupilLabel(const HubWindow* w) {
  return Control<QLabel>(w, "Label12");
}
inline QLabel* SchoolLabel(const HubWindow* w) {
  return Control<QLabel>(w, "Label13");
}
inline QLabel* MinutesLine(const HubWindow* w) {
  return Control<QLabel>(w, "Label17");
}
inline QLabel* TodayRunsLine(const HubWindow* w) {
  return Control<QLabel>(w, "Label18");
}
inline QLabel* CoverText(const HubWindow* w) {
  return Control<QLabel>(w, "Label19");
}
inline QLabel* ListCoverText(const HubWindow* w) {
  return Control<QLabel>(w, "Label21");
}
inline QLabel* ListTitle(const HubWindow* w) {
  return Control<QLabel>(w, "Label5");
}
inline QFrame* ListButtonPanel(const HubWindow* w) {
  return Control<QFrame>(w, "Picture1");
}
inline QFrame* Cover(const HubWindow* w) {
  return Control<QFrame>(w, "Picture2");
}
inline QFrame* MinutesBox(const HubWindow* w) {
  return Control<QFrame>(w, "Picture3");
}
inline QFrame* TodayRunsBox(const HubWindow* w) {
  return Control<QFrame>(w, "Picture4");
}
inline QFrame* ViewButtonPanel(const HubWindow* w) {
  return Control<QFrame>(w, "Picture5");
}
inline QFrame* ListCover(const HubWindow* w) {
  return Control<QFrame>(w, "Picture6");
}
inline QFrame* GatePanel(const HubWindow* w) {
  return Control<QFrame>(w, "Picture7");
}
inline QProgressBar* CoverProgress(const HubWindow* w) {
  return Control<QProgressBar>(w, "ProgressBar1");
}
inline QProgressBar* ListCoverProgress(const HubWindow* w) {
  return Control<QProgressBar>(w, "ProgressBar2");
}
inline QLabel* LevelNumber(const HubWindow* w, std::size_t level) {
  return Control<QLabel>(w, Indexed("Label1", static_cast<int>(level)));
}
inline ClickLabel* LevelName(const HubWindow* w, std::size_t level) {
  return Control<ClickLabel>(w, Indexed("Label3", static_cast<int>(level)));
}
inline QPushButton* StartButton(const HubWindow* w, std::size_t level) {
  return Control<QPushButton>(w, Indexed("Command4", static_cast<int>(level)));
}
inline QLineEdit* OverPracticeNotice(const HubWindow* w, std::size_t level) {
  return Control<QLineEdit>(w, Indexed("Text1", static_cast<int>(level)));
}
inline QLabel* TodayHead(const HubWindow* w, std::size_t level) {
  return Control<QLabel>(w, Indexed("Label9", static_cast<int>(level)));
}
inline QLabel* AllTimeHead(const HubWindow* w, std::size_t level) {
  return Control<QLabel>(w, Indexed("Label10", static_cast<int>(level)));
}
inline QLabel* TodayFigures(const HubWindow* w, std::size_t level) {
  return Control<QLabel>(w, Indexed("Label14", static_cast<int>(level)));
}
inline QLabel* AllTimeFigures(const HubWindow* w, std::size_t level) {
  return Control<QLabel>(w, Indexed("Label15", static_cast<int>(level)));
}
inline QLabel* RecentLine(const HubWindow* w, std::size_t level) {
  return Control<QLabel>(w, Indexed("Label8", static_cast<int>(level)));
}
inline QListWidget* ScoreListBox(const HubWindow* w, std::size_t level) {
  return Control<QListWidget>(w, Indexed("List5", static_cast<int>(level)));
}
inline QLabel* TargetLine(const HubWindow* w, std::size_t level) {
  return Control<QLabel>(w, Indexed("Label7", static_cast<int>(level)));
}
inline QRadioButton* ViewButton(const HubWindow* w, HubViewKind kind) {
  return Control<QRadioButton>(w, Indexed("Option2", static_cast<int>(kind)));
}
inline QRadioButton* ListButton(const HubWindow* w, HubListButton button) {
  return Control<QRadioButton>(w, Indexed("Option1", static_cast<int>(button)));
}

// The level standards editor FrmTimeData.
inline QFrame* EditorPanel(const StandardsEditorWindow* w) {
  return Control<QFrame>(w, "Picture1");
}
inline QLabel* EditorTitle(const StandardsEditorWindow* w) {
  return Control<QLabel>(w, "Label5");
}
inline QTableWidget* StandardsTable(const StandardsEditorWindow* w) {
  return Control<QTableWidget>(w, "MSFlexGrid1");
}
inline QLineEdit* CellEditor(const StandardsEditorWindow* w) {
  return Control<QLineEdit>(w, "Gridinputtext");
}
inline QFrame* CopyRangeFrame(const StandardsEditorWindow* w) {
  return Control<QFrame>(w, "copyRange");
}
inline QLabel* ColumnHelp(const StandardsEditorWindow* w) {
  return Control<QLabel>(w, "Label3");
}
inline QLabel* SaveStatus(const StandardsEditorWindow* w) {
  return Control<QLabel>(w, "saveStatus");
}
inline QListWidget* AllRunsList(const StandardsEditorWindow* w) {
  return Control<QListWidget>(w, "List3");
}
inline QListWidget* BestTimesList(const StandardsEditorWindow* w) {
  return Control<QListWidget>(w, "List4");
}
inline QPushButton* RestoreButton(const StandardsEditorWindow* w) {
  return Control<QPushButton>(w, "Command2");
}
inline QPushButton* SaveButton(const StandardsEditorWindow* w) {
  return Control<QPushButton>(w, "Command3");
}
inline QPushButton* BackButton(const StandardsEditorWindow* w) {
  return Control<QPushButton>(w, "Command4");
}
inline QFrame* EditorCover(const StandardsEditorWindow* w) {
  return Control<QFrame>(w, "Picture6");
}

}  // namespace numora
