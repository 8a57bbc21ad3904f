#pragma once

// The student hub: one column per level with the start button, the pupil's figures,
// the target line and a score list, the view selectors above them, and the covers shown while
// the statistics and lists are rebuilt. What the selectors show and what a click does next is
// the core's HubViewState; the window carries out its steps.
//
// The screen repaints (the host's ProcessEvents) inside four handlers, so input can arrive while
// they run: the refresh (typed keys and starts are refused until it is over), a level's start
// and the way back (each taken once; the cover lies over the form), and a rebuild of the lists
// (start and back buttons and the list buttons are disabled; a view or list button checked
// meanwhile is queued until the rebuild has returned). Every handler holds the form's Busy
// guard, so the hub is deleted only after the last of them has returned.

#include <QPointer>
#include <array>
#include <vector>

#include "core/app/app_state.h"
#include "core/hub/hub_view_state.h"
#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"
#include "ui/hub/level_column.h"

class QComboBox;
class QKeyEvent;
class QFrame;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace numora {

class ChartPanel;
class DataGatePanel;

class HubWindow : public FormWidget {
  Q_OBJECT

 public:
  explicit HubWindow(AppContext& ctx);
  ~HubWindow() override;

  // The full refresh run on every showing.
  void refresh();
  // Typed characters: digits and a..d start levels, "0" goes back. True when handled.
  bool handleTypedKey(const QString& typed);

  // Hides the hub and deletes it once no handler of it is running.
  void unload();

  // What the selectors show, the lists' view and ranking, and whether keys start levels.
  const HubViewState& viewState() const { return view_; }
  // How often this window rebuilt the statistics and built a level's list, for the tests that
  // check one activation does each once.
  int statisticsRebuilds() const { return statisticsRebuilds_; }
  int listBuilds() const { return listBuilds_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Gives the focus back, when a rebuild is over, to the control that had it before.
  class KeepFocus {
   public:
    explicit KeepFocus(HubWindow* hub);
    ~KeepFocus();
    KeepFocus(const KeepFocus&) = delete;
    KeepFocus& operator=(const KeepFocus&) = delete;

   private:
    HubWindow* hub_;
    QPointer<QWidget> focus_;
  };
  bool scrollListByKey(QObject* watched, const QKeyEvent* key);

  // Handlers, named by what they do.
  void backToNameSelection();             // "戻る(0)"
  void startLevel(int level);             // a level's start button or key
  void startLevelByName(int level);       // a level's name
  void showLevelAvailability();           // start buttons and over-practice notices
  void chooseList(HubListButton button);  // list button
  void chooseView(HubViewKind kind);      // view button
  void applyGradeFilter();                // grade filter chosen
  void applyPeriod();                     // period chosen
  void openChart();                       // "グラフ"

  // Controls, named by role; each has its role as objectName.
  std::vector<LevelColumn*> columns_;           // levels 1..levelCount at 0..levelCount-1
  std::array<QRadioButton*, 3> listButtons_{};  // list buttons 1..3
  std::array<QRadioButton*, 3> viewButtons_{};  // view buttons 0..2
  QLabel* listTitleLabel_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLabel* pupilLabel_ = nullptr;
  QLabel* schoolLabel_ = nullptr;
  QLabel* minutesLabel_ = nullptr;
  QLabel* todayRunsLabel_ = nullptr;
  QLabel* coverLabel_ = nullptr;
  QLabel* listCoverLabel_ = nullptr;
  QFrame* listChoicePanel_ = nullptr;
  QFrame* cover_ = nullptr;
  QFrame* minutesPanel_ = nullptr;
  QFrame* todayRunsPanel_ = nullptr;
  QFrame* viewKindPanel_ = nullptr;
  QFrame* listCover_ = nullptr;
  DataGatePanel* gatePanel_ = nullptr;  // the data-change gate; teachers only
  QComboBox* gradeFilterBox_ = nullptr;
  QComboBox* periodBox_ = nullptr;
  QPushButton* backButton_ = nullptr;
  QPushButton* dataButton_ = nullptr;  // "データ処理"; teachers only
  QProgressBar* coverProgress_ = nullptr;
  QProgressBar* listCoverProgress_ = nullptr;
  QPushButton* chartButton_ = nullptr;
  ChartPanel* chartPanel_ = nullptr;

  void createHeader();
  void createSelectors();
  void createCovers();
  // One column per level of the catalogue, placed side by side.
  void createColumns();
  // Creates the teacher's "データ処理" button and gate panel for a teacher; removes them (or
  // never creates them) for any other pupil.
  void updateTeacherControls();
  bool gateShown() const;  // the gate panel exists and is shown
  void letScreenRepaint();
  void setStartButtonsEnabled(bool enabled);
  void setListsVisible(bool visible);
  void showListCover();
  void showListCaptions();
  // Column heads "今日"/"今まで", lists cleared.
  void resetColumnHeads();
  // Carries out a view button's step, and a list step: the covers, the lists of every level.
  void runViewStep(const HubViewStep& step);
  void buildLists(const HubListStep& step);
  void showPersonalRuns();
  int levels() const { return static_cast<int>(columns_.size()); }

  AppContext& ctx_;
  AppState& state_;
  Services& services_;
  HubViewState view_;
  int statisticsRebuilds_ = 0;
  int listBuilds_ = 0;
};

}  // namespace numora
