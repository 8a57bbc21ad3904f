#pragma once

// The results browser's edit panel (Picture3): the figures of the record opened, the pupil chooser
// whose items carry their pupil numbers, the time box with its scroll bar, and the buttons to
// record the change, delete the record or close the panel.

#include <QFrame>
#include <cstdint>
#include <string>
#include <vector>

#include "core/admin/results_browser.h"
#include "core/platform/result.h"
#include "core/roster/roster_tables.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace numora {

class FormWidget;

class BrowserEditPanel : public QFrame {
  Q_OBJECT

 public:
  // Placed on form; the grade labels are those of roster as it stands when a pupil is chosen.
  BrowserEditPanel(FormWidget& form, QWidget* parent, const RosterTables& roster);

  // The pupils to choose from; what the teacher typed stays.
  void SetChoices(const std::vector<PupilChoice>& choices);
  // Shows the figures of an opened record and enables the change and the deletion.
  void ShowRecord(const EditPanelFigures& figures);
  // The chosen item's own pupil number, or the number before the "/" of a typed text.
  Result<int16_t> ChosenPupil() const;
  // The time box's text.
  std::string TimeText() const;

 signals:
  void changeRequested();
  void deleteRequested();

 private:
  void WidenChooserList();
  void ShowGradeOfChosenPupil();

  const RosterTables& roster_;
  bool settingTime_ = false;
  QLabel* recordLabel_ = nullptr;        // Label1
  QLabel* levelLabel_ = nullptr;         // Label2(1)
  QLabel* dateLabel_ = nullptr;          // Label2(2)
  QLabel* gradeLabel_ = nullptr;         // Label2(4)
  QComboBox* pupilChooser_ = nullptr;    // Combo1
  QLineEdit* timeBox_ = nullptr;         // Text1(1)
  QScrollBar* timeBar_ = nullptr;        // VScroll1
  QPushButton* changeButton_ = nullptr;  // Command2
  QPushButton* deleteButton_ = nullptr;  // Command3
};

}  // namespace numora
