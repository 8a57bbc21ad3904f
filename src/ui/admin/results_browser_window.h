#pragma once

// The results browser: the teacher's list of every stored run, an edit panel to give a run
// another pupil or time or to delete it, printing and saving the list, and the way back to a fresh
// hub. Every line, check and correction comes from the core (core/admin/results_browser.h).

#include <QString>
#include <functional>
#include <memory>

#include "core/admin/browser_find.h"
#include "core/admin/results_browser.h"
#include "core/installation/installation_settings.h"
#include "core/platform/retry.h"
#include "core/roster/roster_tables.h"
#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"
#include "ui/common/output_dialogs.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPrinter;
class QPushButton;

namespace numora {

class BrowserEditPanel;
class BrowserListModel;
class BrowserListView;
class BrowserLogPanel;

class ResultsBrowserWindow : public FormWidget {
  Q_OBJECT

 public:
  // The dialogs for printing and saving: the system's unless a test gives its own.
  explicit ResultsBrowserWindow(AppContext& ctx, std::unique_ptr<OutputDialogs> dialogs = nullptr);
  ~ResultsBrowserWindow() override;

  // Opening: the cover hidden, the list panel at the top left, the list built.
  void load();
  // Hides the window and deletes it once none of its handlers is running.
  void unload();

  // The list as it stands, for the tests.
  const BrowserList& list() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs a handler unless another one is running or waits. A handler that reads or writes the
  // results file while another program copy holds it tries again later from the event loop
  // (ui/common/retry_later.h), and clicks arrive meanwhile: a second open, change, deletion,
  // print, save or leaving is refused until the first is over. (Message boxes and dialogs are
  // modal and let no click reach the window.)
  void runAlone(void (ResultsBrowserWindow::*handler)()) {
    if (!handlerRunning() && !stepPending_) {
      (this->*handler)();
    }
  }
  // A step on the results file as RetryLater makes it, marked as pending until it is over.
  template <class Step, class Done>
  void retrying(const RetryPolicy& policy, Step step, Done done);
  void createControls();
  // Names the control by its role and places it as the layout table says.
  void lay(QWidget* widget, const char* role);
  // Builds the list anew, then runs built.
  void buildList(std::function<void()> built = {});
  void selectLine(size_t line);
  void openSelectedRecord();
  void closePanel();
  void recordChange();
  void deleteRecord();
  // After a refused or failed correction: the message, and a fresh list when the file changed.
  void report(const Failure& failure);
  // "印刷": the runs the find box matches (every run when it is empty) as a table on A4 pages.
  void printList();
  void saveListAsCsv();
  // "修正記録": the correction log over the list.
  void showCorrectionLog();
  // The find: the first line the find box's text matches from the current line on, or the next
  // one after it when the text was looked for last.
  void findNext();
  void leave();

  AppContext& ctx_;
  const InstallationSettings& installation_;
  RosterTables& roster_;  // read anew with each list
  std::unique_ptr<OutputDialogs> dialogs_;
  BrowserList list_;
  BrowserFinder finder_;
  uint32_t selectedRecord_ = 0;
  ResultRecord recordBuffer_;
  bool stepPending_ = false;

  QFrame* cover_ = nullptr;
  QFrame* listPanel_ = nullptr;
  QLabel* instruction_ = nullptr;  // "ダブルクリックすると変更、消去できます"
  BrowserListView* listView_ = nullptr;  // the results list, its column heads above it
  BrowserListModel* model_ = nullptr;
  QPushButton* printButton_ = nullptr;     // "印刷"
  QPushButton* exportButton_ = nullptr;    // "ファイル化"
  QPushButton* logButton_ = nullptr;       // "修正記録"
  QPushButton* findNextButton_ = nullptr;  // "次を検索"
  QPushButton* backButton_ = nullptr;      // "戻る"
  BrowserEditPanel* editPanel_ = nullptr;
  BrowserLogPanel* logPanel_ = nullptr;

  QLabel* findCaption_ = nullptr;
  QLineEdit* findBox_ = nullptr;  // record number, pupil number or name to find
  QLabel* statusLine_ = nullptr;  // what the last find or change did
};

}  // namespace numora
