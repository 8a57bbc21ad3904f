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
