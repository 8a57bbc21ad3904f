#pragma once

// The school's care behind the data-change gate: a class list taken into the roster (the file
// chosen, every problem line or what would change shown, then written), a school year closed, a
// backup made, and a backup put back (chosen from the backup folder, what would change and which
// runs stored since would go shown, then confirmed). Long work (a backup, a restore) runs on a
// worker thread while a progress bar moves; a preview that another program copy holds up is tried
// again as a later step of the event loop. The window never waits in a loop of its own.

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "core/roster/class_merge.h"
#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace numora {

class SchoolCareWindow : public FormWidget {
  Q_OBJECT

 public:
  explicit SchoolCareWindow(AppContext& ctx);
  ~SchoolCareWindow() override;

  enum class Task { kImport, kNewYear, kBackup, kRestore };
  // Switches to a task: its path field, its list and its confirm button.
  void showTask(Task task);
  // "確かめる": reads what the task would do and shows it; the confirm button is enabled only when
  // it can be done.
  void preview();
  // The confirm button: does what the preview showed.
  void confirm();
  // "戻る": back to a fresh hub (not while work runs).
  void goBack();
  // Whether work runs on the worker thread.
  bool working() const { return working_; }
  // Whether a preview waits for the results file that another program copy holds.
  bool reading() const { return reading_; }

 signals:
  // Work on the worker thread ended and its outcome is shown.
  void workFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The preview of an import or a new year from the school's roster as read.
  void showPreview(const Result<SchoolRoster>& read, const std::string& path, double now);
  void showText(const std::string& text, bool canConfirm);
  void showOutcome(const std::string& text);
  void fillBackupList();
  void chooseFile();
  // Runs work on a worker thread; done gets its outcome text on this thread.
  void runInBackground(const QString& what, std::function<std::string()> work);
  void refreshAutoBackupNotice();

  AppContext& ctx_;
  Task task_ = Task::kImport;
  bool working_ = false;
  bool reading_ = false;
  QLabel* titleLabel_ = nullptr;
  QPushButton* importButton_ = nullptr;
  QPushButton* newYearButton_ = nullptr;
  QPushButton* backupButton_ = nullptr;
  QPushButton* restoreButton_ = nullptr;
  QPushButton* backButton_ = nullptr;
  QLabel* taskLabel_ = nullptr;
  QLabel* pathLabel_ = nullptr;
  QLineEdit* pathEntry_ = nullptr;
  QPushButton* chooseButton_ = nullptr;
  QListWidget* backupList_ = nullptr;
  QPushButton* previewButton_ = nullptr;
  QPlainTextEdit* previewText_ = nullptr;
  QPushButton* confirmButton_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QLabel* autoBackupLabel_ = nullptr;
  // What the preview read, kept for the confirm.
  std::unique_ptr<SchoolRoster> school_;
  std::unique_ptr<ClassMerge> merge_;
  std::unique_ptr<NewYearPlan> newYear_;
  std::string restoreFrom_;
};

// The open window, or null.
SchoolCareWindow* SchoolCareWindowOpen();

// Starts the day's automatic backup on a worker thread when it is due; what happened goes into
// the record the window shows. Called once the program has set itself up.
void StartAutomaticBackup(const InstallationSettings& installation, double now);

}  // namespace numora
