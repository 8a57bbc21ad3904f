#pragma once

// The results browser's edit panel: the figures of the record opened, the pupil chooser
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
  void setChoices(const std::vector<PupilChoice>& choices);
  // Shows the figures of an opened record and enables the change and the deletion.
  void showRecord(const EditPanelFigures& figures);
  // The chosen item's own pupil number, or the number before the "/" of a typed text.
  Result<int16_t> chosenPupil() const;
  // The time box's text.
  std::string timeText() const;

 signals:
  void changeRequested();
  void deleteRequested();

 private:
  void widenChooserList();
  void showGradeOfChosenPupil();

  const RosterTables& roster_;
  bool settingTime_ = false;
  QLabel* recordLabel_ = nullptr;  // the record number
  QLabel* levelLabel_ = nullptr;
  QLabel* dateLabel_ = nullptr;
  QLabel* gradeLabel_ = nullptr;
  QComboBox* pupilChooser_ = nullptr;
  QLineEdit* timeBox_ = nullptr;
  QScrollBar* timeScrollBar_ = nullptr;
  QPushButton* changeButton_ = nullptr;  // "変更して記録"
  QPushButton* deleteButton_ = nullptr;  // "消去"
};

}  // namespace numora
