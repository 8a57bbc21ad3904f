#pragma once

// The name selection screen: the first window a pupil sees. It lists the listed pupils of
// the roster with two result figures each, narrows the list to a grade, lets the pupil choose and
// confirm a name (which opens the hub), leaves to the launcher, and opens the version box from
// its title.

#include <QLabel>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"

class QComboBox;
class QFrame;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace numora {

class NameSelectionWindow : public FormWidget {
  Q_OBJECT

 public:
  explicit NameSelectionWindow(AppContext& ctx);
  ~NameSelectionWindow() override;

  // Shows the window, builds the name list and selects the dash line; then runs loaded.
  void loadList(std::function<void()> loaded = {});
  // Run each time the window becomes the program's active window: points view, the filter
  // texts, the hub's filter back to "全学年", the hub unloaded, no name chosen.
  void resetChoice();
  // Rebuilds the statistics, rereads the roster and fills the name list; then runs shown. While
  // another program copy holds the results file the rebuild is tried again later, and a second
  // request waits for it.
  void showRoster(std::function<void()> shown = {});
  // Typed characters seen by the window before its controls: "1" confirms, "0" leaves.
  bool handleTypedKey(const QString& typed);

  void chooseView(int index);   // view chosen
  void applyGradeFilter();      // grade filter chosen
  void chooseLine();            // a line chosen (also by the arrow keys)
  void chooseAndConfirmLine();  // a line chosen and confirmed
  void confirmName();           // "O.K."
  void leaveToLauncher();       // leave to the launcher
  void showVersionBox();        // the version box
  // Hides the window and deletes it once none of its handlers is running.
  void unload();

  int nameListView() const { return nameListView_; }
  // How often the list was built, for the tests that follow the loading and activation order.
  int listBuilds() const { return listBuilds_; }
  // The pupil of the line chosen last, for the tests.
  int chosenPupil() const { return chosenPupil_; }
  // The grade filter the hub starts with when a name is confirmed now: the one last chosen in
  // the box since the window was activated, "全学年" before that.
  const std::string& hubFilter() const { return hubFilter_; }

 protected:
  bool previewKey(QWidget* target, QKeyEvent* key) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitListToRows();
  void fitLinesToWidth();

  // Controls, named by role; each has its role as objectName.
  QFrame* titlePanel_ = nullptr;    // title area
  QFrame* pictureFrame_ = nullptr;  // picture frame inside the title area
  QLabel* titlePicture_ = nullptr;
  QLabel* titleLabel_ = nullptr;       // title; a click opens the version box
  QLabel* schoolNameLabel_ = nullptr;  // school name under the title
  QListWidget* nameList_ = nullptr;
  QComboBox* gradeFilterBox_ = nullptr;
  QFrame* choicePanel_ = nullptr;  // view options and the confirm button
  std::vector<QRadioButton*> viewChoices_;
  QPushButton* okButton_ = nullptr;        // "O.K."
  QLabel* chosenNameLabel_ = nullptr;      // "名前を選びなさい" or the chosen name
  QPushButton* launcherButton_ = nullptr;  // "ﾌﾟﾟﾛｸﾞﾗﾑメニューへ(0)"
  QFrame* cover_ = nullptr;                // busy cover
  QLabel* waitLabel_ = nullptr;            // "Just a moment, please." on the cover
  QFrame* developmentPanel_ = nullptr;     // development layout panel
  QLabel* developmentLabel_ = nullptr;

  // A control named by its role, placed and given its font by the form's layout table.
  template <class T>
  T* make(QWidget* parent, const char* role);
  void createControls();
  void selectLine(bool doubleClick);
  // The filter the box shows (a text of the core's table), which the list is built with.
  std::string listFilter() const;

  AppContext& ctx_;
  AppState& state_;
  Services& services_;
  int chosenPupil_ = 0;  // pupil of the last pupil line chosen
  int nameListView_ = 0;
  int listBuilds_ = 0;
  std::string hubFilter_;
  bool rosterPending_ = false;  // a rebuild of the list waits to be tried again
  std::deque<std::function<void()>> queued_;
  bool unreadableRosterTold_ = false;  // the last build told that the roster cannot be read
};

}  // namespace numora
