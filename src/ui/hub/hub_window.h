#pragma once

// The student hub: one column per level with the start button, the pupil's figures,
// the target line and a score list, the view selectors above them, and the covers shown while
// the statistics and lists are rebuilt. What the selectors show and what a click does next is
// the core's HubViewState; the window carries out its steps.
//
// No handler lets other events in: covers and progress bars are repainted where they change.
// A refresh or a rebuild of the lists that meets another program copy holding the results file
// is tried again later from the event loop (ui/common/retry_later.h); until it is over, typed
// keys and starts are refused (the refresh), start, back and list buttons are disabled (a
// rebuild), and a view, list, period or grade filter chosen meanwhile is queued and carried out
// once it is over, never inside it.

#include <QPointer>
#include <array>
#include <deque>
#include <functional>
#include <string>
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
  // A hub for the entry's pupil, its lists starting with the entry's grade filter.
  HubWindow(AppContext& ctx, const HubEntry& entry);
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
  // A refresh or a rebuild of the lists waits to be tried again, and requests wait behind it.
  bool stepPending() const { return pending_; }

 protected:
  bool previewKey(QWidget* target, QKeyEvent* key) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool scrollListByKey(QObject* watched, const QKeyEvent* key);
  // Runs request now, or once the pending refresh or rebuild is over.
  void whenIdle(std::function<void()> request);
  // The requests queued meanwhile, one after another, as long as none of them leaves a step
  // pending.
  void runQueued();
  // The control of this window with the focus, and giving it back when a rebuild that disabled
  // or hid it is over, so that the next key reaches the same control.
  QPointer<QWidget> focusedControl() const;
  void restoreFocus(const QPointer<QWidget>& control);
  // The grade filter chosen in the box (a text of the core's table).
  std::string chosenFilter() const;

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
  void setStartButtonsEnabled(bool enabled);
  void setListsVisible(bool visible);
  void showListCover();
  void showListCaptions();
  // Column heads "今日"/"今まで", lists cleared.
  void resetColumnHeads();
  // The refresh once the statistics are rebuilt, and its end once the first lists are built.
  void showRebuilt(const HubListStep& first, const Result<Notices>& rebuilt);
  void finishRefresh();
  // Carries out a view button's step, and a list step: the covers, the lists of every level;
  // then runs once they are shown.
  void runViewStep(const HubViewStep& step, std::function<void()> then);
  void buildLists(const HubListStep& step, std::function<void()> then);
  void showLists(const HubListStep& step, const HubLists& built);
  void showPersonalRuns(std::function<void()> then);
  int levels() const { return static_cast<int>(columns_.size()); }

  AppContext& ctx_;
  AppState& state_;
  Services& services_;
  HubEntry entry_;
  HubViewState view_;
  bool pending_ = false;
  std::deque<std::function<void()>> queued_;
  int statisticsRebuilds_ = 0;
  int listBuilds_ = 0;
};

}  // namespace numora
