// The school's care behind the gate: a class list previewed with every problem line and then
// written, a backup made on the worker thread, and a backup put back after showing the runs that
// would go. With NUMORA_SCREENSHOT_DIR set, the screens are saved there as pictures.

#include "ui/admin/school_care_window.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/admin/auto_backup.h"
#include "core/app/start_up.h"
#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/records/results_store.h"
#include "core/roster/class_file.h"
#include "core/roster/roster.h"
#include "support/demo_folder.h"
#include "support/held_results_file.h"
#include "support/outcome.h"
#include "ui_test_support.h"

using numora::SchoolCareWindow;
using numora::testing::Control;

namespace {

namespace fs = std::filesystem;

// Saves a picture of the widget only when NUMORA_SCREENSHOT_DIR is set, so ordinary runs write
// nothing to disk; grab() renders the widget as it is now, and the ".png" ending picks the image
// format.
void Snap(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  }
}

// Returns the file's bytes, or an empty string when the read fails, so a missing file and an empty
// file compare the same.
std::string Slurp(const std::string& path) {
  std::string bytes;
  return numora::ReadWholeFile(path, bytes) ? bytes : std::string();
}

}  // namespace

// Each test gets a new demo folder and UI fixture from init() and loses both in cleanup(), so no
// roster, results or backups carry over from one test to the next.
class SchoolCareWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<numora::testing::DemoFolder> demo_;
  std::unique_ptr<numora::testing::UiFixture> ui_;

  // Relies on ShowSchoolCare leaving the window in ctx.schoolCare; the fixed 1024 × 768 size keeps
  // the saved pictures the same size from run to run.
  SchoolCareWindow* Open() {
    numora::ShowSchoolCare(ui_->ctx);
    auto* w = qobject_cast<SchoolCareWindow*>(ui_->ctx.schoolCare.data());
    w->resize(1024, 768);
    return w;
  }
  // Writes the bytes exactly as given, in binary mode, so CRLF endings and Shift_JIS bytes reach
  // the disk unchanged; the temporary stream is closed at the end of the statement, before the
  // path is returned.
  std::string ListFile(const char* name, const std::string& utf8) {
    const std::string path = numora::PathText(demo_->base() / name);
    std::ofstream(numora::PathOf(path), std::ios::binary) << utf8;
    return path;
  }

 private slots:
  // QVERIFY2 stops the test at the first failure with the helper's error text, so later steps
  // never run against a folder that was only half set up.
  void init() {
    demo_ = std::make_unique<numora::testing::DemoFolder>("SchoolCare");
    std::string error;
    QVERIFY2(demo_->Create(numora::MakeDate(2026, 12, 10), error), error.c_str());
    ui_ = std::make_unique<numora::testing::UiFixture>();
    const std::string setUp = numora::testing::FailureText(
        numora::SetUpPathsAndSettings(ui_->state, demo_->programFolder()));
    QVERIFY2(setUp.empty(), setUp.c_str());
  }
  // The windows are deleted while ui_ still exists, because the context holding the pointers lives
  // inside it; deleting a null pointer does nothing, so tests that never opened a window clean up
  // the same way.
  void cleanup() {
    delete ui_->ctx.schoolCare.data();
    delete ui_->ctx.hub.data();
    ui_.reset();
    demo_.reset();
  }

  // Row numbers in the expected problems count the header as row 1: S02 is on row 3 and the
  // unreadable grade "9" on row 4.
  void importShowsEveryProblemThenWrites() {
    SchoolCareWindow* w = Open();
    const std::string roster = numora::RosterFilePath(ui_->state.installation);
    const std::string before = Slurp(roster);
    // A list saved as Shift_JIS that lost a character, and a grade that cannot be read.
    const std::string bad =
        ListFile("bad.csv", numora::Utf8ToCp932("学籍番号,氏名,ふりがな,学年,組,出席番号\r\n"
                                                "S01,青木　はな,あおき はな,4,1,1\r\n") +
                                "S02," + numora::Utf8ToCp932("?田　けん,よしだ けん,4,1,2\r\n") +
                                numora::Utf8ToCp932("S03,井上　そら,いのうえ そら,9,1,3\r\n"));
    Control<QLineEdit>(w, QStringLiteral("pathEntry"))->setText(QString::fromStdString(bad));
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("previewButton")), Qt::LeftButton);
    const QString problems =
        Control<QPlainTextEdit>(w, QStringLiteral("previewText"))->toPlainText();
    QVERIFY2(problems.contains(QStringLiteral("3 行目: 2 列目（氏名）の 1 文字目が「?」")),
             qPrintable(problems));
    QVERIFY(problems.contains(QStringLiteral("4 行目: 学年「9」")));
    // As long as any problem line is shown, the list cannot be confirmed.
    QVERIFY(!Control<QPushButton>(w, QStringLiteral("confirmButton"))->isEnabled());
    Snap(w, QStringLiteral("school_care_import_problems"));

    // This list is plain UTF-8, with no Shift_JIS conversion, and the preview reads it as well.
    const std::string good =
        ListFile("good.csv",
                 "学籍番号,氏名,ふりがな,学年,組,出席番号\r\nS01,青木　はな,あおき はな,4,1,1\r\n"
                 "S02,吉田　けん,よしだ けん,4,1,2\r\n");
    Control<QLineEdit>(w, QStringLiteral("pathEntry"))->setText(QString::fromStdString(good));
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("previewButton")), Qt::LeftButton);
    const QString preview =
        Control<QPlainTextEdit>(w, QStringLiteral("previewText"))->toPlainText();
    QVERIFY2(preview.contains(QStringLiteral("新しく加える人")), qPrintable(preview));
    QVERIFY(preview.contains(QStringLiteral("青木　はな\t小４\t4年1組 1番")));
    // A preview alone must leave the roster file byte for byte as it was.
    QVERIFY(Slurp(roster) == before);
    Snap(w, QStringLiteral("school_care_import_preview"));
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("confirmButton")), Qt::LeftButton);
    QVERIFY2(Control<QLabel>(w, QStringLiteral("statusLabel"))
                 ->text()
                 .startsWith(QStringLiteral("2 人を取り込みました")),
             qPrintable(Control<QLabel>(w, QStringLiteral("statusLabel"))->text()));
    // rfind(before, 0) == 0 is a prefix test: the old roster bytes stay at the start and the new
    // pupils come after them.
    QVERIFY(Slurp(roster).rfind(before, 0) == 0);
    QVERIFY(Slurp(roster).size() > before.size());
    QVERIFY(!Slurp(numora::ClassFilePath(ui_->state.installation)).empty());
  }

  void aPreviewHeldUpByAnotherCopyIsTriedAgainLater() {
    // Another program copy holds the results file: the preview waits for it as a later step of
    // the event loop, refusing the window's buttons meanwhile, and is shown once the file is back.
    QVERIFY(numora::AppendRunRecord(ui_->state.installation, ui_->fakes.services, 2, 1, 40).ok());
    SchoolCareWindow* w = Open();
    const std::string list =
        ListFile("list.csv",
                 "学籍番号,氏名,ふりがな,学年,組,出席番号\r\nS01,青木　はな,あおき はな,4,1,1\r\n");
    Control<QLineEdit>(w, QStringLiteral("pathEntry"))->setText(QString::fromStdString(list));
    // The helper holds the results file for as long as it exists; reset() at the release step lets
    // the file go.
    auto held = std::make_unique<numora::testing::HeldResultsFile>(ui_->state);
    QVERIFY(held->held());
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("previewButton")), Qt::LeftButton);
    QVERIFY(w->reading());
    QVERIFY(Control<QPlainTextEdit>(w, QStringLiteral("previewText"))->toPlainText().isEmpty());
    QVERIFY(!Control<QPushButton>(w, QStringLiteral("confirmButton"))->isEnabled());
    QVERIFY(Control<QLabel>(w, QStringLiteral("statusLabel"))
                ->text()
                .contains(QStringLiteral("待っています")));
    // Another task, a second preview and "戻る" are refused while it waits.
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("newYearButton")), Qt::LeftButton);
    QVERIFY(Control<QLineEdit>(w, QStringLiteral("pathEntry"))->isVisible());
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("previewButton")), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("backButton")), Qt::LeftButton);
    // "戻る" would open the hub, so a hub pointer that is still null shows the back click did
    // nothing.
    QVERIFY(ui_->ctx.hub.isNull());
    // Advances the fixture's stepped time; three seconds in, the file is still held and the window
    // keeps waiting.
    ui_->steps.Elapse(3.0);
    QVERIFY(w->reading());

    held.reset();
    // After the release, one more second is enough for the retry to read the file and fill in the
    // preview.
    ui_->steps.Elapse(1.0);
    QVERIFY(!w->reading());
    const QString preview =
        Control<QPlainTextEdit>(w, QStringLiteral("previewText"))->toPlainText();
    QVERIFY2(preview.contains(QStringLiteral("青木　はな")), qPrintable(preview));
    QVERIFY(Control<QPushButton>(w, QStringLiteral("confirmButton"))->isEnabled());
    QVERIFY(Control<QLabel>(w, QStringLiteral("statusLabel"))->text().isEmpty());
    // While it waited, the window showed no message box through the host.
    QVERIFY(ui_->fakes.host.messages.empty());
  }

  void backupThenRestoreShowsTheRunsThatWouldGo() {
    QVERIFY(numora::AppendRunRecord(ui_->state.installation, ui_->fakes.services, 2, 1, 40).ok());
    SchoolCareWindow* w = Open();
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("backupButton")), Qt::LeftButton);
    const QString folder = Control<QLineEdit>(w, QStringLiteral("pathEntry"))->text();
    QVERIFY(folder.endsWith(QStringLiteral("バックアップ/")));
    // The spy is attached before the click so the finish signal cannot slip past; the same spy
    // then waits again for the restore.
    QSignalSpy finished(w, &SchoolCareWindow::workFinished);
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("confirmButton")), Qt::LeftButton);
    QVERIFY(w->working());
    QVERIFY(Control<QProgressBar>(w, QStringLiteral("progressBar"))->isVisible());
    QVERIFY(!Control<QPushButton>(w, QStringLiteral("backButton"))->isEnabled());
    Snap(w, QStringLiteral("school_care_backup_running"));
    // wait() runs the event loop until the worker signals or 60 seconds pass, and it returns false
    // on a timeout.
    QVERIFY(finished.wait(60000));
    const QString made = Control<QLabel>(w, QStringLiteral("statusLabel"))->text();
    QVERIFY2(made.startsWith(QStringLiteral("バックアップを作り")), qPrintable(made));
    Snap(w, QStringLiteral("school_care_backup_done"));

    // A run stored after the backup: the restore says it would go, and whose it is.
    QVERIFY(numora::AppendRunRecord(ui_->state.installation, ui_->fakes.services, 1, 1, 42).ok());
    (void)numora::ReadRoster(ui_->state.installation, ui_->state.roster,
                             numora::MakeDate(2026, 12, 10));
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("restoreButton")), Qt::LeftButton);
    auto* list = Control<QListWidget>(w, QStringLiteral("backupList"));
    // Only one backup has been made, so the list holds one entry.
    QCOMPARE(list->count(), 1);
    list->setCurrentRow(0);
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("previewButton")), Qt::LeftButton);
    const QString plan = Control<QPlainTextEdit>(w, QStringLiteral("previewText"))->toPlainText();
    QVERIFY2(plan.contains(QStringLiteral("1 件の記録は、成績ファイルからなくなります")),
             qPrintable(plan));
    QVERIFY(plan.contains(QStringLiteral("番号 1「")));
    QVERIFY(Control<QPushButton>(w, QStringLiteral("confirmButton"))->isEnabled());
    Snap(w, QStringLiteral("school_care_restore_preview"));
    // The results file's size is taken just before the restore so the next check can compare the
    // two sizes.
    const uint64_t grown = Slurp(numora::ResultsFilePath(ui_->state.installation)).size();
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("confirmButton")), Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    const QString restored = Control<QLabel>(w, QStringLiteral("statusLabel"))->text();
    QVERIFY2(restored.startsWith(QStringLiteral("元に戻しました")), qPrintable(restored));
    // After the restore, the results file must be exactly 44 bytes shorter than it was just before
    // it.
    QCOMPARE(Slurp(numora::ResultsFilePath(ui_->state.installation)).size() + 44, grown);
    Snap(w, QStringLiteral("school_care_restore_done"));
  }

  void newYearPreviewNamesTheGraduates() {
    SchoolCareWindow* w = Open();
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("newYearButton")), Qt::LeftButton);
    // This task takes no path, so the entry is hidden.
    QVERIFY(!Control<QLineEdit>(w, QStringLiteral("pathEntry"))->isVisible());
    QTest::mouseClick(Control<QPushButton>(w, QStringLiteral("previewButton")), Qt::LeftButton);
    const QString plan = Control<QPlainTextEdit>(w, QStringLiteral("previewText"))->toPlainText();
    QVERIFY2(plan.contains(QStringLiteral("年度を締めます")), qPrintable(plan));
    Snap(w, QStringLiteral("school_care_new_year"));
  }

  void theAutoBackupFailureIsShown() {
    // A failed attempt recorded: the window says so in its first line.
    numora::InstallationSettings blocked = ui_->state.installation;
    blocked.backupFolder = blocked.dataFolder + "inside";
    numora::FakeServices fakes;
    (void)numora::RunAutomaticBackup(blocked, fakes.services, numora::MakeDate(2026, 12, 10) + 0.3);
    SchoolCareWindow* w = Open();
    // The window reads the recorded attempt when it opens, with no backup started from the window.
    const QString said = Control<QLabel>(w, QStringLiteral("autoBackupLabel"))->text();
    QVERIFY2(said.contains(QStringLiteral("失敗しました")), qPrintable(said));
  }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(SchoolCareWindowTest)
#include "school_care_window_test.moc"
