/*
 * Runs the teacher's screen for four tasks: importing a class roster, closing a school year,
 * making a backup and restoring one. The left-hand buttons pick a task, "確かめる" previews it and the
 * confirm button carries it out. showTask drops every plan of the task before. preview and
 * showPreview build the plans (school_, merge_, newYear_, restoreFrom_) that confirm later writes.
 * Backups and restores run on a worker thread with WorkerServices, whose waits simply sleep. The
 * flags reading_ and working_ stop task switching, previews, confirming, going back and closing
 * while a roster read waits or a worker runs.
 */
#include "ui/admin/school_care_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>

#include "core/admin/auto_backup.h"
#include "core/admin/backup.h"
#include "core/admin/school_care.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_clock.h"
#include "core/platform/system_error.h"
#include "core/roster/class_file.h"
#include "core/roster/roster.h"
#include "core/roster/roster_import.h"
#include "ui/common/retry_later.h"

namespace numora {

namespace {

constexpr unsigned kFormColour = 0x00F0E8D8;  // a pale blue
constexpr unsigned kTitleColour = 0x00603000;

// The services of work on a worker thread: the system clock, and waits that simply wait, since
// nothing on that thread may touch a window.
class WorkerServices {
 public:
  // The reference points into this object, so it is good only while this WorkerServices lives;
  // each worker lambda makes its own on its own thread.
  Services& services() { return services_; }

 private:
  class NoSound : public SoundOutput {
   public:
    // Does nothing and reports success, so work that would play a sound carries on without one.
    Result<void> PlayWait(const std::string& /*path*/) override { return {}; }
  };
  // Off the windows' thread, waiting out another program copy's hold on a file simply sleeps.
  class SleepingWait : public RetryWait {
   public:
    // Sleeps the whole requested time, e.g. 0.5 sleeps half a second, and returns true every time.
    bool Wait(double seconds) override {
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      return true;
    }
  };
  SystemClock clock_;
  SystemRandom random_;
  NoSound sound_;
  SleepingWait wait_;
  // Declared after the four members it is built from, since members are constructed in declaration
  // order.
  Services services_{clock_, random_, sound_, wait_};
};

// Set by ShowSchoolCare and read by SchoolCareWindowOpen; being a QPointer, it reads as null once
// the window is deleted.
QPointer<SchoolCareWindow> openWindow;

}  // namespace

// Each control gets its left, top, width and height on one grid through place; showTask later
// moves the preview controls on the same grid. The window opens on the import task.
SchoolCareWindow::SchoolCareWindow(AppContext& ctx) : ctx_(ctx) {
  setObjectName(QStringLiteral("schoolCareWindow"));
  setWindowTitle(QStringLiteral("名簿とバックアップ"));
  setBackColour(kFormColour);

  titleLabel_ = new QLabel(QStringLiteral("名簿とバックアップ"), this);
  titleLabel_->setObjectName(QStringLiteral("titleLabel"));
  place(titleLabel_, 600, 300, 14000, 800);
  setFontPoints(titleLabel_, 22, true);
  SetForeColour(titleLabel_, kTitleColour);

  autoBackupLabel_ = new QLabel(this);
  autoBackupLabel_->setObjectName(QStringLiteral("autoBackupLabel"));
  autoBackupLabel_->setWordWrap(true);
  place(autoBackupLabel_, 600, 1100, 14160, 500);
  setFontPoints(autoBackupLabel_, 11);

  // Every task button is 800 high and 13-point bold; only role, text, left, top and width differ.
  auto button = [&](const char* role, const QString& text, int left, int top, int width) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(role));
    place(b, left, top, width, 800);
    setFontPoints(b, 13, true);
    return b;
  };
  importButton_ = button("importButton", QStringLiteral("名簿の取り込み"), 600, 1900, 3000);
  newYearButton_ = button("newYearButton", QStringLiteral("新しい年度"), 600, 2900, 3000);
  backupButton_ = button("backupButton", QStringLiteral("バックアップ"), 600, 3900, 3000);
  restoreButton_ = button("restoreButton", QStringLiteral("元に戻す"), 600, 4900, 3000);
  backButton_ = button("backButton", QStringLiteral("戻る"), 600, 10300, 3000);
  connect(importButton_, &QPushButton::clicked, this, [this] { showTask(Task::kImport); });
  connect(newYearButton_, &QPushButton::clicked, this, [this] { showTask(Task::kNewYear); });
  connect(backupButton_, &QPushButton::clicked, this, [this] { showTask(Task::kBackup); });
  connect(restoreButton_, &QPushButton::clicked, this, [this] { showTask(Task::kRestore); });
  connect(backButton_, &QPushButton::clicked, this, [this] { goBack(); });

  taskLabel_ = new QLabel(this);
  taskLabel_->setObjectName(QStringLiteral("taskLabel"));
  taskLabel_->setWordWrap(true);
  place(taskLabel_, 4000, 1900, 10760, 800);
  setFontPoints(taskLabel_, 12);

  pathLabel_ = new QLabel(this);
  pathLabel_->setObjectName(QStringLiteral("pathLabel"));
  place(pathLabel_, 4000, 2750, 10760, 400);
  setFontPoints(pathLabel_, 11, true);
  pathEntry_ = new QLineEdit(this);
  pathEntry_->setObjectName(QStringLiteral("pathEntry"));
  place(pathEntry_, 4000, 3200, 8800, 550);
  setFontPoints(pathEntry_, 11);
  chooseButton_ = new QPushButton(QStringLiteral("選ぶ…"), this);
  chooseButton_->setObjectName(QStringLiteral("chooseButton"));
  place(chooseButton_, 12950, 3200, 1810, 550);
  setFontPoints(chooseButton_, 11, true);
  connect(chooseButton_, &QPushButton::clicked, this, [this] { chooseFile(); });

  backupList_ = new QListWidget(this);
  backupList_->setObjectName(QStringLiteral("backupList"));
  backupList_->setAccessibleName(QStringLiteral("バックアップの一覧"));
  place(backupList_, 4000, 3850, 10760, 1400);
  setFontPoints(backupList_, 11);
  // Picking a backup copies its path into the entry, where preview reads it. An empty text, as
  // while the list is cleared, leaves the entry alone.
  connect(backupList_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    if (!text.isEmpty()) {
      pathEntry_->setText(text);
    }
  });

  previewButton_ = button("previewButton", QStringLiteral("確かめる"), 4000, 5400, 2600);
  previewButton_->resize(previewButton_->width(), previewButton_->height());
  connect(previewButton_, &QPushButton::clicked, this, [this] { preview(); });

  previewText_ = new QPlainTextEdit(this);
  previewText_->setObjectName(QStringLiteral("previewText"));
  previewText_->setReadOnly(true);
  previewText_->setAccessibleName(QStringLiteral("確かめた内容"));
  place(previewText_, 4000, 6350, 10760, 3300);
  setFontPoints(previewText_, 11);

  // Its text is given by showTask for each task.
  confirmButton_ = button("confirmButton", QString(), 4000, 9800, 3800);
  connect(confirmButton_, &QPushButton::clicked, this, [this] { confirm(); });
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("progressBar"));
  progressBar_->setTextVisible(false);
  place(progressBar_, 8000, 9950, 6760, 500);
  progressBar_->setVisible(false);

  statusLabel_ = new QLabel(this);
  statusLabel_->setObjectName(QStringLiteral("statusLabel"));
  statusLabel_->setWordWrap(true);
  statusLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  place(statusLabel_, 4000, 10650, 10760, 700);
  setFontPoints(statusLabel_, 11);

  refreshAutoBackupNotice();
  showTask(Task::kImport);
}

SchoolCareWindow::~SchoolCareWindow() = default;

// The label shows the automatic backup folder, then AutoBackupNotice's text, or a note that none
// has been made when that text is empty.
void SchoolCareWindow::refreshAutoBackupNotice() {
  const std::string notice = AutoBackupNotice(ctx_.state.installation);
  autoBackupLabel_->setText(
      ToQt("自動バックアップの場所: " + ShownPath(BackupFolderOf(ctx_.state.installation)) +
           (notice.empty() ? "（まだ作っていません）" : "　" + notice)));
  // A failure is what a teacher must see first.
  SetForeColour(autoBackupLabel_,
                notice.find("失敗") != std::string::npos ? 0x000000C0U : 0x00000000U);
}

// Ignored while a read waits or a worker runs, so no plan is dropped under them. Otherwise every
// plan and the restore source are cleared, so confirm can never write a plan made for another
// task.
void SchoolCareWindow::showTask(Task task) {
  if (working_ || reading_) {
    return;
  }
  task_ = task;
  school_.reset();
  merge_.reset();
  newYear_.reset();
  restoreFrom_.clear();
  previewText_->clear();
  statusLabel_->clear();
  const std::string backups = BackupFolderOf(ctx_.state.installation);
  const bool restore = task == Task::kRestore;
  backupList_->setVisible(restore);
  // The new year task works on the current roster alone and needs no path.
  pathLabel_->setVisible(task != Task::kNewYear);
  pathEntry_->setVisible(task != Task::kNewYear);
  chooseButton_->setVisible(task != Task::kNewYear);
  // Only the chosen task's button is left as the default one.
  for (QPushButton* b : {importButton_, newYearButton_, backupButton_, restoreButton_}) {
    b->setDefault(false);
  }
  switch (task) {
    case Task::kImport:
      importButton_->setDefault(true);
      taskLabel_->setText(QStringLiteral(
          "名簿の取り込み: 学級の名簿（CSV か Unicode テキスト）を今の名簿に足します。"
          "新しい人には記録のない新しい番号がつき、今いる人は組と出席番号が新しくなります。"));
      pathLabel_->setText(QStringLiteral("取り込む名簿のファイル"));
      pathEntry_->clear();
      confirmButton_->setText(QStringLiteral("取り込む"));
      break;
    case Task::kNewYear:
      newYearButton_->setDefault(true);
      taskLabel_->setText(QStringLiteral(
          "新しい年度: 今の学級名簿を年度付きで残し、組と出席番号を空け、最上級生を卒業にします。"
          "そのあと新しい学級の名簿を取り込みます。記録はだれのものも動きません。"));
      confirmButton_->setText(QStringLiteral("年度を締める"));
      break;
    case Task::kBackup:
      backupButton_->setDefault(true);
      taskLabel_->setText(QStringLiteral(
          "バックアップ: "
          "名簿・設定・基準・記録・修正記録・音を、日付付きのフォルダに写して確かめます。"));
      pathLabel_->setText(QStringLiteral("バックアップを置くフォルダ"));
      // A backup starts out aimed at the installation's backup folder.
      pathEntry_->setText(ToQt(backups));
      confirmButton_->setText(QStringLiteral("バックアップを作る"));
      break;
    case Task::kRestore:
      restoreButton_->setDefault(true);
      taskLabel_->setText(QStringLiteral(
          "元に戻す: バックアップを選んで「確かめる」と、置き換わるファイルと、なくなる記録を"
          "示します。今のファイルは日付付きのフォルダに残します。"));
      pathLabel_->setText(QStringLiteral("戻すバックアップ（下の一覧から選べます）"));
      pathEntry_->clear();
      confirmButton_->setText(QStringLiteral("元に戻す"));
      fillBackupList();
      break;
  }
  // Without the list of backups the preview comes up under the path.
  const int top = restore ? 5400 : 3950;
  // With the backup list shown, top is 5400: the text starts at 6350 and is 9650 − 6350 = 3300
  // high, as built. Otherwise top 3950 gives a start at 4900 and a height of 4750. Either way it
  // ends at 9650, above the confirm button at 9800.
  move(previewButton_, 4000, top);
  move(previewText_, 4000, top + 950);
  resizeTwips(previewText_, 10760, 9650 - (top + 950));
  // A backup needs no preview: its button works at once.
  confirmButton_->setEnabled(task == Task::kBackup);
  previewButton_->setVisible(task != Task::kBackup);
}

// Lists each path BackupsIn finds in the backup folder. Called when the restore task is shown, and
// again after a background task ends during it, so a fresh aside folder appears.
void SchoolCareWindow::fillBackupList() {
  backupList_->clear();
  for (const std::string& path : BackupsIn(BackupFolderOf(ctx_.state.installation))) {
    backupList_->addItem(ToQt(path));
  }
  if (backupList_->count() == 0) {
    previewText_->setPlainText(
        QStringLiteral("バックアップのフォルダにバックアップがありません。ほかの場所の"
                       "バックアップは「選ぶ…」で選べます。"));
  }
}

void SchoolCareWindow::chooseFile() {
  // Opened without waiting for it: the choice arrives as a signal.
  auto* dialog = new QFileDialog(this);
  dialog->setObjectName(QStringLiteral("chooseDialog"));
  // A new dialog is made on each click, and it deletes itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // An import takes one existing file; a backup or a restore takes a folder, starting in the
  // backup folder.
  if (task_ == Task::kImport) {
    dialog->setWindowTitle(QStringLiteral("取り込む名簿"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("名簿 (*.csv *.txt);;すべてのファイル (*)"));
  } else {
    dialog->setWindowTitle(task_ == Task::kBackup ? QStringLiteral("バックアップを置くフォルダ")
                                                  : QStringLiteral("戻すバックアップのフォルダ"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setDirectory(ToQt(BackupFolderOf(ctx_.state.installation)));
  }
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
    pathEntry_->setText(path);
    // A chosen roster file or restore folder is previewed at once; a backup folder only fills the
    // entry, since a backup has no preview.
    if (task_ != Task::kBackup) {
      preview();
    }
  });
  dialog->open();
}

void SchoolCareWindow::showText(const std::string& text, bool canConfirm) {
  // The previews' columns are tab-separated: a tab stop every nine full-width characters holds a
  // number, a name and a grade each in a column.
  previewText_->setTabStopDistance(9 *
                                   previewText_->fontMetrics().horizontalAdvance(QChar(0x3000)));
  previewText_->setPlainText(ToQt(text));
  // Every preview decides the confirm button, so one that ends in a problem also stops confirming.
  confirmButton_->setEnabled(canConfirm);
}

void SchoolCareWindow::showOutcome(const std::string& text) {
  statusLabel_->setText(ToQt(text));
}

// A restore is planned straight from the entry's path. An import and a new year first need the
// school roster, read from the results file.
void SchoolCareWindow::preview() {
  if (working_ || reading_) {
    return;
  }
  const Busy busy(this);
  statusLabel_->clear();
  const InstallationSettings& installation = ctx_.state.installation;
  const double now = ctx_.services.clock.Now();
  const std::string path = pathEntry_->text().trimmed().toStdString();
  if (task_ == Task::kRestore) {
    if (path.empty()) {
      showText("戻すバックアップを一覧から選ぶか、「選ぶ…」で選んでください。", false);
      return;
    }
    const Result<RestorePlan> plan = PlanRestore(installation, path);
    if (!plan) {
      showText(plan.failure().message, false);
      return;
    }
    // Confirming is allowed only if at least one item differs from the file in place; a backup
    // equal to the current files is shown but cannot be applied.
    const bool changes = std::any_of(plan.value().items.begin(), plan.value().items.end(),
                                     [](const RestoreItem& i) { return !i.same; });
    // Kept only after a good plan; confirm restores from it, so editing the entry later does not
    // change what is restored.
    restoreFrom_ = path;
    showText(RestorePreviewText(plan.value(), ctx_.state.roster), changes);
    return;
  }
  // The runs on the roster are read from the results file, which another program copy may hold
  // for a while: the next attempt is a later step of the event loop, the window refusing its
  // buttons meanwhile.
  reading_ = true;
  // Kept off until the read's preview decides it.
  confirmButton_->setEnabled(false);
  // now without its fractional part, e.g. 45000.75 gives 45000.
  const double today = std::floor(now);
  RetryLater(
      ctx_, *this, kReaderRetry,
      [&installation, today](Services& services) {
        return ReadSchoolRoster(installation, services, today);
      },
      [this, path, now](const Result<SchoolRoster>& read) {
        const Busy busy(this);
        reading_ = false;
        statusLabel_->clear();
        showPreview(read, path, now);
      });
  // If the first attempt already finished, the callback has cleared reading_ and no waiting
  // message is shown.
  if (reading_) {
    statusLabel_->setText(QStringLiteral("成績のファイルが使われています。待っています…"));
  }
}

void SchoolCareWindow::showPreview(const Result<SchoolRoster>& read, const std::string& path,
                                   double now) {
  const InstallationSettings& installation = ctx_.state.installation;
  if (!read) {
    showText(read.failure().message, false);
    return;
  }
  // Kept for confirm, which writes against the same roster that was previewed.
  school_ = std::make_unique<SchoolRoster>(read.value());
  if (task_ == Task::kNewYear) {
    newYear_ = std::make_unique<NewYearPlan>(
        PlanNewYear(installation, *school_, DefaultClosingYear(installation, now)));
    std::string text;
    // Any problem blocks the new year: it is listed and confirming stays off.
    for (const std::string& p : newYear_->problems) {
      text += p + "\n";
    }
    showText(newYear_->problems.empty() ? NewYearPreviewText(installation, *school_, *newYear_)
                                        : text + "何も変えていません。",
             newYear_->problems.empty());
    return;
  }
  if (path.empty()) {
    showText("取り込む名簿のファイルを「選ぶ…」で選んでください。", false);
    return;
  }
  std::string bytes;
  int error = 0;
  if (!ReadWholeFile(path, bytes, error)) {
    showText("名簿のファイルを読めません: " + ShownPath(path) + "（" + SystemErrorText(error) +
                 "）。ファイルの場所と名前を確かめてください。",
             false);
    return;
  }
  const int schoolYear = school_->tables.schoolYear;
  const RosterImport list = ParseRosterCsv(bytes, schoolYear, ImportOptionsFor(installation, true));
  // Made even when parsing fails; the disabled confirm button, not a missing merge_, keeps such a
  // plan from being written.
  merge_ = std::make_unique<ClassMerge>();
  if (list.problems.empty()) {
    *merge_ = PlanClassMerge(*school_, list, schoolYear);
  }
  // The file's own problems come first; a merge is planned, and its problems shown, only for a
  // file without any.
  const std::vector<std::string>& problems =
      list.problems.empty() ? merge_->problems : list.problems;
  if (!problems.empty()) {
    std::string text = "名簿「" + ShownPath(path) + "」（" + list.encodingName +
                       "）に取り込めない行があります。何も書いていません。名簿を直してから、"
                       "もう一度「確かめる」を押してください。\n";
    for (const std::string& p : problems) {
      text += "  " + p + "\n";
    }
    showText(text, false);
    return;
  }
  showText("名簿「" + ShownPath(path) + "」（" + list.encodingName + "）を " +
               std::to_string(schoolYear) + " 年度の学年で読みました。" +
               std::to_string(list.pupils.size()) + " 人を取り込みます。\n" +
               MergePreviewText(*school_, *merge_),
           true);
}

void SchoolCareWindow::confirm() {
  // Refused while busy or while the button is off, which it is after every preview that found
  // problems.
  if (working_ || reading_ || !confirmButton_->isEnabled()) {
    return;
  }
  const Busy busy(this);
  // A copy, because the backup and restore lambdas carry it to the worker thread.
  const InstallationSettings installation = ctx_.state.installation;
  const double now = ctx_.services.clock.Now();
  switch (task_) {
    case Task::kImport: {
      if (!school_ || !merge_) {
        return;
      }
      // Written at once on the window's thread, the current roster's copy named by the moment.
      const Result<std::string> written =
          WriteClassMerge(installation, *school_, *merge_, FormatMomentStamp(now));
      // Off after the write, whether it worked or not, so the same plan cannot be written twice; a
      // new preview is needed.
      confirmButton_->setEnabled(false);
      showOutcome(written
                      ? std::to_string(merge_->pupils.size()) + " 人を取り込みました。" +
                            (written.value().empty() ? "" : "今の名簿の控え: " + written.value())
                      : written.failure().message);
      break;
    }
    case Task::kNewYear: {
      if (!school_ || !newYear_) {
        return;
      }
      const Result<std::string> done = ApplyNewYear(installation, *school_, *newYear_);
      // As for the import: the plan can be applied only once.
      confirmButton_->setEnabled(false);
      showOutcome(done ? std::to_string(newYear_->closingYear) +
                             " 年度を締めました。新しい学級の名簿を「名簿の取り込み」で取り込んで"
                             "ください。残した学級名簿: " +
                             done.value()
                       : done.failure().message);
      break;
    }
    case Task::kBackup: {
      const std::string folder = pathEntry_->text().trimmed().toStdString();
      // Checked before the worker starts, so a refused folder costs no thread.
      if (const Result<void> allowed = CheckBackupTarget(installation, folder); !allowed) {
        showOutcome(allowed.failure().message);
        return;
      }
      // The lambda holds only copies, nothing of the window, since it runs on another thread.
      runInBackground(QStringLiteral("バックアップを作っています…"), [installation, folder, now] {
        WorkerServices worker;
        const Result<std::string> made = MakeBackup(installation, worker.services(), folder,
                                                    "バックアップ_" + FormatMomentStamp(now));
        return made ? "バックアップを作り、元のファイルと同じことを確かめました: " + made.value()
                    : made.failure().message;
      });
      break;
    }
    case Task::kRestore: {
      const std::string from = restoreFrom_;
      // Restores from the previewed source, not from the entry's current text.
      runInBackground(QStringLiteral("元に戻しています…"), [installation, from, now] {
        WorkerServices worker;
        // Planned again on the worker: a run stored since the preview is counted too.
        const Result<RestorePlan> plan = PlanRestore(installation, from);
        if (!plan) {
          return plan.failure().message;
        }
        const Result<std::string> aside =
            ApplyRestore(installation, worker.services(), plan.value(),
                         kRestoreAsidePrefix + FormatMomentStamp(now));
        return aside ? "元に戻しました。戻す前のファイルの控え: " + aside.value()
                     : aside.failure().message;
      });
      break;
    }
  }
}

// Sets working_ and disables every button until the thread ends. The worker's message is passed
// back in a shared string held by both lambdas, so it outlives whichever ends first.
void SchoolCareWindow::runInBackground(const QString& what, std::function<std::string()> work) {
  working_ = true;
  confirmButton_->setEnabled(false);
  for (QPushButton* b : {importButton_, newYearButton_, backupButton_, restoreButton_, backButton_,
                         previewButton_, chooseButton_}) {
    b->setEnabled(false);
  }
  statusLabel_->setText(what);
  progressBar_->setRange(0, 0);  // moving while the worker runs
  progressBar_->setVisible(true);
  auto outcome = std::make_shared<std::string>();
  QThread* thread = QThread::create([work = std::move(work), outcome] { *outcome = work(); });
  // This window is the connection's context, so the handler runs on the window's thread, after the
  // work has written outcome.
  connect(thread, &QThread::finished, this, [this, outcome] {
    working_ = false;
    progressBar_->setVisible(false);
    for (QPushButton* b : {importButton_, newYearButton_, backupButton_, restoreButton_,
                           backButton_, previewButton_, chooseButton_}) {
      b->setEnabled(true);
    }
    showOutcome(*outcome);
    if (task_ == Task::kRestore) {
      fillBackupList();
    }
    // Only a backup can run again at once; the other tasks need a new preview first.
    confirmButton_->setEnabled(task_ == Task::kBackup);
    emit workFinished();
  });
  // The thread deletes itself once it has finished.
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
}

void SchoolCareWindow::goBack() {
  if (working_ || reading_) {
    return;
  }
  const Busy busy(this);
  // The hub is shown before this window goes, so a window is always up.
  ShowHub(ctx_, HubEntryOf(ctx_.state.session));
  unloadWhenIdle();
}

void SchoolCareWindow::closeEvent(QCloseEvent* event) {
  // The worker holds the school's files: the window stays until it has finished.
  if (working_ || handlerRunning()) {
    event->ignore();
    // While only a handler runs, the close is refused now and the window unloads once idle; while
    // a worker runs it is simply refused.
    if (!working_) {
      unloadWhenIdle();
    }
    return;
  }
  FormWidget::closeEvent(event);
}

void ShowSchoolCare(AppContext& ctx) {
  auto* window = new SchoolCareWindow(ctx);
  ctx.schoolCare = window;
  openWindow = window;
  window->showOnWholeScreen();
  window->activateWindow();
}

SchoolCareWindow* SchoolCareWindowOpen() {
  return openWindow.data();
}

void StartAutomaticBackup(const InstallationSettings& installation, double now) {
  // The settings are copied into the thread; the outcome is dropped and no window is touched.
  QThread* thread = QThread::create([installation, now] {
    WorkerServices worker;
    (void)RunAutomaticBackup(installation, worker.services(), now);
  });
  // The thread deletes itself once it has finished, so nothing has to keep it.
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
}

}  // namespace numora
