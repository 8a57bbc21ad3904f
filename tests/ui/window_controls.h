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
