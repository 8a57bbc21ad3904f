// The results browser: the list and its edit panel opened by a double-click and closed by a
// single click, the change and the deletion with their question, refusals that write nothing,
// printing to a PDF file, the CSV file, and the way back to a fresh hub.
// With NUMORA_SCREENSHOT_DIR set, the window and a printed page are saved there (under an X
// server the whole screen is taken with ImageMagick's import as well).

#include "ui/admin/results_browser_window.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "core/admin/correction_log.h"
#include "core/admin/output_names.h"
#include "core/admin/results_browser.h"
#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/records/results_file.h"
#include "core/records/sentinels.h"
#include "core/roster/roster.h"
#include "drill_test_env.h"
#include "fake_output_dialogs.h"
#include "ui/hub/hub_window.h"

using numora::ResultRecord;
using numora::ResultsBrowserWindow;
using numora::testing::Control;
using numora::testing::DrillEnv;
using numora::testing::FakeOutputDialogs;

namespace {

ResultRecord StoredRun(int pupil, int level, int seconds, int minute = 11) {
  ResultRecord r;
  r.runDate = numora::MakeDate(2026, 12, 9);
  r.runTime = numora::MakeDateTime(1899, 12, 30, 10, minute, 12);
  r.pupilNumber = static_cast<int16_t>(pupil);
  r.level = static_cast<int16_t>(level);
  r.seconds = seconds;
  r.schoolCode = numora::MakeTextField("12345");
  r.spareText = {'a', 'b', 'c', 'd', 'e'};
  return r;
}

// Does nothing unless NUMORA_SCREENSHOT_DIR is set, so ordinary runs write no files.
void Shot(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
  if (dir.isEmpty() || w == nullptr) {
    return;
  }
  QDir().mkpath(dir);
  // Lets pending layout and paint events run, so the grab shows the widget's current state.
  QCoreApplication::processEvents();
  w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
  // A root-window capture needs a live X display, so it is taken only when DISPLAY is set and the
  // Qt platform is xcb. The 300 ms wait gives the window manager time to draw the window.
  // QProcess::execute blocks until `import` has finished.
  if (!qEnvironmentVariableIsEmpty("DISPLAY") &&
      QGuiApplication::platformName() == QLatin1String("xcb")) {
    QTest::qWait(300);
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"),
                       dir + QLatin1Char('/') + name + QStringLiteral("_screen.png")});
  }
}

}  // namespace

// Each test gets a fresh DrillEnv from init(), opens its own window through Open(), and cleanup()
// destroys the window before the environment it points into.
class ResultsBrowserWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Sets up three pupils and six runs. The roster's years show as 小３ for pupil 3, 小５ for pupil 4
  // and 中１ for pupil 5 against the test clock.
  void init() {
    env_ = std::make_unique<DrillEnv>();
    auto& s = env_->state;
    s.installation.dataRootFolder = s.installation.dataFolder;
    s.installation.schoolYearStartMonth = 4;
    s.installation.schoolName = "ヌモラ塾";
    const std::string roster =
        "3,2017,0,0,山田太郎,0,,\r\n4,2015,0,0,佐藤花子,0,,\r\n"
        "5,2013,0,0,鈴木一郎,0,,\r\n";
    // The roster is written in CP932, with CRLF line ends.
    QVERIFY(numora::WriteWholeFile(s.installation.dataFolder + numora::kRosterFileName,
                                   numora::Utf8ToCp932(roster)));
    // Records 1 to 6 carry minutes 1 to 6, so their times are 10:01:12 to 10:06:12. Record 3 has
    // level 0 and is not listed, which gives the rows used below: row 0 = record 1 (40 s), row 1 =
    // record 2 (35 s), row 2 = record 4 (time-out), row 3 = record 5 (52 s), row 4 = record 6 (61
    // s).
    WriteRecords({StoredRun(3, 1, 40, 1), StoredRun(4, 2, 35, 2), StoredRun(5, 0, 1, 3),
                  StoredRun(3, 3, numora::kTimeOutSeconds, 4), StoredRun(4, 4, 52, 5),
                  StoredRun(5, 1, 61, 6)});
  }
  // `window_` may already be null if a test deleted it; deleting a null pointer does nothing. The
  // deferred deletes are flushed before the DrillEnv goes, so no window outlives the context it
  // refers to.
  void cleanup() {
    delete window_.data();
    DrillEnv::FlushDeletes();
    env_.reset();
  }

  void listShowsEveryRunAndTheEditPanelOpensAndCloses() {
    Open();
    QCOMPARE(Control<QLabel>(window_, "instructionLabel")->text(),
             QStringLiteral("ダブルクリックすると変更、消去できます"));
    // The core builds the expected lines, so this checks that the view shows the core's list
    // unchanged.
    const numora::BrowserList expected =
        numora::BuildBrowserList(env_->state.installation, env_->state.roster, env_->services);
    QAbstractItemModel* model = Control<QListView>(window_, "resultsList")->model();
    QCOMPARE(model->rowCount(), 5);  // the level-0 record is not listed
    for (int row = 0; row < 5; ++row) {
      QCOMPARE(model->index(row, 0).data().toString(),
               QString::fromStdString(expected.Line(static_cast<size_t>(row))));
    }
    // Pins one exact line: the record number right-aligned in four places, then the date, the time
    // of day, the level, the seconds in a five-wide field followed by 秒, the pupil number, the
    // name, the grade and the school name.
    QCOMPARE(model->index(0, 0).data().toString(),
             QStringLiteral("   1 2026/12/09　 10:01:12ﾚﾍﾞﾙ1　   40秒 　   3 山田太郎　　 小３ "
                            "ヌモラ塾"));
    // Before any double-click the panel is hidden and both buttons are off, because no record has
    // been picked yet.
    QVERIFY(!Control<QFrame>(window_, "editPanel")->isVisible());
    QVERIFY(!Control<QPushButton>(window_, "changeButton")->isEnabled());
    QVERIFY(!Control<QPushButton>(window_, "deleteButton")->isEnabled());
    Shot(window_, QStringLiteral("results_browser_list"));

    // Row 1 is record 2: pupil 4 (佐藤花子, 小５), level 2, 35 s.
    DoubleClickRow(1);
    QVERIFY(Control<QFrame>(window_, "editPanel")->isVisible());
    QCOMPARE(Control<QLabel>(window_, "recordLabel")->text(), QStringLiteral("2"));
    QCOMPARE(Control<QLabel>(window_, "levelLabel")->text(), QStringLiteral("ﾚﾍﾞﾙ2"));
    QCOMPARE(Control<QLabel>(window_, "dateLabel")->text(), QStringLiteral("2026/12/09"));
    QCOMPARE(Control<QLabel>(window_, "gradeLabel")->text(), QStringLiteral("小５"));
    QCOMPARE(Control<QLabel>(window_, "secondsLabel")->text(), QStringLiteral("秒"));
    // Chooser entries take the form "number /  name", with two spaces after the slash. There is
    // one entry for each of the three roster pupils.
    QCOMPARE(Control<QComboBox>(window_, "pupilChooser")->currentText(),
             QString::fromStdString("4 /  " + numora::RosterText("佐藤花子")));
    QCOMPARE(Control<QComboBox>(window_, "pupilChooser")->count(), 3);
    QCOMPARE(Control<QLineEdit>(window_, "timeBox")->text(), QStringLiteral("35"));
    // The scroll bar follows the time box and runs from 0 to 6000 seconds.
    QCOMPARE(Control<QScrollBar>(window_, "timeScrollBar")->value(), 35);
    QCOMPARE(Control<QScrollBar>(window_, "timeScrollBar")->minimum(), 0);
    QCOMPARE(Control<QScrollBar>(window_, "timeScrollBar")->maximum(), 6000);
    QVERIFY(Control<QPushButton>(window_, "changeButton")->isEnabled());
    QVERIFY(Control<QPushButton>(window_, "deleteButton")->isEnabled());
    Shot(window_, QStringLiteral("results_browser_edit_panel"));

    // The scroll bar writes the time; choosing a pupil shows the grade.
    Control<QScrollBar>(window_, "timeScrollBar")
        ->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One single step adds one second, so 35 becomes 36 in the box.
    QCOMPARE(Control<QLineEdit>(window_, "timeBox")->text(), QStringLiteral("36"));
    // Index 0 is pupil 3, so the grade changes to 小３.
    Control<QComboBox>(window_, "pupilChooser")->setCurrentIndex(0);
    QCOMPARE(Control<QLabel>(window_, "gradeLabel")->text(), QStringLiteral("小３"));

    // A single click closes the panel; the buttons stay enabled. キャンセル closes it too.
    ClickRow(3);
    // Closing the panel by a single click leaves the buttons enabled; only the first state in the
    // list leaves them off.
    QVERIFY(!Control<QFrame>(window_, "editPanel")->isVisible());
    QVERIFY(Control<QPushButton>(window_, "changeButton")->isEnabled());
    // Row 3 is record 5, as the record label confirms.
    DoubleClickRow(3);
    QVERIFY(Control<QFrame>(window_, "editPanel")->isVisible());
    QCOMPARE(Control<QLabel>(window_, "recordLabel")->text(), QStringLiteral("5"));
    QTest::mouseClick(Control<QPushButton>(window_, "cancelButton"), Qt::LeftButton);
    QVERIFY(!Control<QFrame>(window_, "editPanel")->isVisible());
    // None of these steps raises a message.
    QVERIFY(env_->host.messages.empty());
  }

  // A typed chooser text is enough to pick the pupil. The time "45.6" is stored rounded, as 46.
  void changeStoresPupilAndRoundedTimeAndSelectsTheRecord() {
    Open();
    const std::string before = FileBytes();
    DoubleClickRow(1);
    Control<QComboBox>(window_, "pupilChooser")->setEditText(QStringLiteral("5 /  鈴木一郎"));
    QCOMPARE(Control<QLabel>(window_, "gradeLabel")->text(), QStringLiteral("中１"));
    Control<QLineEdit>(window_, "timeBox")->setText(QStringLiteral("45.6"));
    QTest::mouseClick(Control<QPushButton>(window_, "changeButton"), Qt::LeftButton);
    // Without any message, the change went through without a question.
    QVERIFY2(env_->host.messages.empty(), Messages());
    const std::vector<ResultRecord> after = env_->Records();
    ResultRecord expected = StoredRun(4, 2, 35, 2);
    expected.pupilNumber = 5;
    expected.seconds = 46;
    // Record 2 must equal its original with only the pupil and the seconds changed, so every other
    // field is written back as it was.
    QVERIFY(after[1] == expected);
    const std::string now = FileBytes();
    // The file's first 44 bytes and everything from byte 88 on must be unchanged; only the span in
    // between, which holds record 2, may differ.
    QCOMPARE(now.substr(0, 44), before.substr(0, 44));
    QCOMPARE(now.substr(88), before.substr(88));
    QVERIFY(!Control<QFrame>(window_, "editPanel")->isVisible());
    // The changed record stays selected on its row, and its line shows the new 46 seconds.
    QCOMPARE(Control<QListView>(window_, "resultsList")->currentIndex().row(), 1);
    QVERIFY(Control<QListView>(window_, "resultsList")
                ->currentIndex()
                .data()
                .toString()
                .contains(QStringLiteral("   46秒 ")));
    // Each stored change adds one line to the correction log.
    QCOMPARE(LogLines(), 1);
    // The teacher sees that it was stored.
    QCOMPARE(Control<QLabel>(window_, "statusLine")->text(),
             QStringLiteral("記録番号 2 を変更して記録しました。"));
  }

  // Another program copy holds the results file when the change is asked for: it is written by a
  // later attempt once the lock is free; meanwhile a deletion or leaving is refused rather than
  // run beside it.
  void aChangeWaitsForAHeldFileWithoutLettingAnotherHandlerIn() {
    // A second ResultsFile opened on the same installation and locked stands in for another copy
    // of the program holding the file.
    Open();
    DoubleClickRow(1);
    Control<QLineEdit>(window_, "timeBox")->setText(QStringLiteral("30"));
    numora::ResultsFile other;
    QVERIFY(numora::OpenResultsFile(env_->state.installation, other).ok());
    QVERIFY(other.TryLock().ok());
    QTest::mouseClick(Control<QPushButton>(window_, "changeButton"), Qt::LeftButton);
    // Right after the click nothing is written yet. A further second of the step timer still
    // leaves 35, so the write keeps waiting while the lock is held.
    QCOMPARE(env_->Records()[1].seconds, 35);
    env_->steps.Elapse(1.0);
    QCOMPARE(env_->Records()[1].seconds, 35);
    // While the change is pending, the delete and back clicks are ignored: there is no question,
    // no message and no hub.
    QTest::mouseClick(Control<QPushButton>(window_, "deleteButton"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(window_, "backButton"), Qt::LeftButton);
    QVERIFY(env_->host.messages.empty());  // not even the deletion's question
    QVERIFY(env_->ctx.hub.isNull());
    // Once unlocked, a short step lets the waiting attempt run. It then writes 30, logs once and
    // reports in the status line.
    other.Unlock();
    env_->steps.Elapse(0.05);
    QVERIFY2(env_->host.messages.empty(), Messages());
    QCOMPARE(env_->Records().size(), size_t{6});
    QCOMPARE(env_->Records()[1].seconds, 30);
    QCOMPARE(LogLines(), 1);
    QCOMPARE(Control<QLabel>(window_, "statusLine")->text(),
             QStringLiteral("記録番号 2 を変更して記録しました。"));
    // The browser takes clicks again.
    QTest::mouseClick(Control<QPushButton>(window_, "backButton"), Qt::LeftButton);
    QVERIFY(!env_->ctx.hub.isNull());
  }

  // Row 2 is record 4, the time-out. Its stored value shows as 99999 in the box. The bar sits at
  // its maximum of 6000, because the stored value lies beyond the bar's range.
  void timeOutKeepsItsTimeWhenStoredBack() {
    Open();
    DoubleClickRow(2);
    QCOMPARE(Control<QLabel>(window_, "recordLabel")->text(), QStringLiteral("4"));
    QCOMPARE(Control<QLineEdit>(window_, "timeBox")->text(), QStringLiteral("99999"));
    QCOMPARE(Control<QScrollBar>(window_, "timeScrollBar")->value(), 6000);
    // Storing without an edit must keep the time-out value, not the 6000 shown by the bar.
    QTest::mouseClick(Control<QPushButton>(window_, "changeButton"), Qt::LeftButton);
    QVERIFY2(env_->host.messages.empty(), Messages());
    QCOMPARE(env_->Records()[3].seconds, numora::kTimeOutSeconds);
  }

  void badInputIsRefusedAndWritesNothing() {
    Open();
    const std::string before = FileBytes();
    // Each case gives a chooser text, a time and a fragment the refusal must contain: a missing
    // "number / name" form, pupil numbers outside 1 to 5000 (0 and 5001), and a time that is not a
    // number or is empty.
    const struct {
      const char* chooser;
      const char* time;
      const char* says;
    } cases[] = {
        {"佐藤花子", "40", "「番号 /  名前」の形"}, {"0 / だれ", "40", "1 から 5000 まで"},
        {"5001 / だれ", "40", "1 から 5000 まで"},  {"4 /  佐藤花子", "よんじゅう", "秒数を数字で"},
        {"4 /  佐藤花子", "", "秒数を数字で"},
    };
    for (const auto& c : cases) {
      // Messages are cleared for each case, so the count of one applies to that case alone.
      env_->host.messages.clear();
      // The panel stays open after a refusal. The double-click refills it from record 2 before the
      // next case is typed in.
      DoubleClickRow(1);
      Control<QComboBox>(window_, "pupilChooser")->setEditText(QString::fromUtf8(c.chooser));
      Control<QLineEdit>(window_, "timeBox")->setText(QString::fromUtf8(c.time));
      QTest::mouseClick(Control<QPushButton>(window_, "changeButton"), Qt::LeftButton);
      QCOMPARE(env_->host.messages.size(), size_t{1});
      QVERIFY2(env_->host.messages[0].find(c.says) != std::string::npos, Messages());
      // Every refusal is a message whose title part, before the "|", is 注意.
      QVERIFY(env_->host.messages[0].rfind("注意|", 0) == 0);
      QVERIFY(Control<QFrame>(window_, "editPanel")->isVisible());
    }
    // After all five refusals the results file and the log are untouched.
    QCOMPARE(FileBytes(), before);
    QCOMPARE(LogLines(), 0);
  }

  void deleteAsksAndCancelChangesNothing() {
    Open();
    const std::string before = FileBytes();
    DoubleClickRow(2);  // record 4
    // With the answer "no", only the question appears. The file stays the same and the panel stays
    // open on the record.
    env_->host.answerYes = false;
    QTest::mouseClick(Control<QPushButton>(window_, "deleteButton"), Qt::LeftButton);
    // The question names the run: record number, pupil, level, date, time of day and time.
    const std::string question =
        "注意|本当に消去しますか\n\n記録番号：4\n名前：3 山田太郎\nレベル：ﾚﾍﾞﾙ3\n"
        "日付：2026/12/09\n時刻：10:04:12\n時間：時間切れ";
    QCOMPARE(env_->host.messages, std::vector<std::string>{question});
    QCOMPARE(FileBytes(), before);
    QVERIFY(Control<QFrame>(window_, "editPanel")->isVisible());

    env_->host.messages.clear();
    env_->host.answerYes = true;
    // With "yes", the same question is asked again before the deletion.
    QTest::mouseClick(Control<QPushButton>(window_, "deleteButton"), Qt::LeftButton);
    QCOMPARE(env_->host.messages, std::vector<std::string>{question});
    std::vector<int> seconds;
    for (const ResultRecord& r : env_->Records()) {
      seconds.push_back(r.seconds);
    }
    // The time-out run is gone. The unlisted level-0 run (1 s) is still in the file, because
    // deletion works on the record chosen, not on the listed rows.
    QCOMPARE(seconds, (std::vector<int>{40, 35, 1, 52, 61}));
    // The record that followed (52 s, now record 4) is selected; the panel is closed.
    QVERIFY(!Control<QFrame>(window_, "editPanel")->isVisible());
    // Four listed rows remain. Row 2 now holds the run that followed the deleted one: record 4
    // with 52 s.
    QCOMPARE(Control<QListView>(window_, "resultsList")->model()->rowCount(), 4);
    QCOMPARE(Control<QListView>(window_, "resultsList")->currentIndex().row(), 2);
    QVERIFY(Control<QListView>(window_, "resultsList")
                ->currentIndex()
                .data()
                .toString()
                .startsWith(QStringLiteral("   4 ")));
    QVERIFY(Control<QListView>(window_, "resultsList")
                ->currentIndex()
                .data()
                .toString()
                .contains(QStringLiteral("   52秒")));

    // The last line deleted: the new last line is selected.
    DoubleClickRow(3);
    QTest::mouseClick(Control<QPushButton>(window_, "deleteButton"), Qt::LeftButton);
    QCOMPARE(Control<QListView>(window_, "resultsList")->model()->rowCount(), 3);
    QCOMPARE(Control<QListView>(window_, "resultsList")->currentIndex().row(), 2);
    // One log line for each of the two deletions.
    QCOMPARE(LogLines(), 2);
  }

  void recordChangedElsewhereIsRefusedAndTheListRebuilt() {
    Open();
    // The panel remembers record 5 as the 52-second run. The deletion through the core shifts
    // every later record down by one, so that number now names the 61-second run.
    DoubleClickRow(3);  // record 5, 52 s
    // Another computer deletes record 1 meanwhile: record 5 is now the 61-second run.
    QVERIFY(numora::DeleteResultRecord(env_->state.installation, env_->services, 1).ok());
    const std::string before = FileBytes();
    Control<QLineEdit>(window_, "timeBox")->setText(QStringLiteral("50"));
    // The change sees that record 5's content differs from what was opened. It refuses with a
    // message, writes nothing, rebuilds the list with four rows and closes the panel.
    QTest::mouseClick(Control<QPushButton>(window_, "changeButton"), Qt::LeftButton);
    QCOMPARE(env_->host.messages.size(), size_t{1});
    QVERIFY2(env_->host.messages[0].find("一覧を作り直しました") != std::string::npos, Messages());
    QCOMPARE(FileBytes(), before);
    QCOMPARE(Control<QListView>(window_, "resultsList")->model()->rowCount(), 4);
    QVERIFY(!Control<QFrame>(window_, "editPanel")->isVisible());

    env_->host.messages.clear();
    DoubleClickRow(2);  // now record 4, the 52-second run
    // A second deletion made elsewhere shifts the records again, so record 4 is no longer the
    // 52-second run. The deletion is asked about first and then refused.
    QVERIFY(numora::DeleteResultRecord(env_->state.installation, env_->services, 1).ok());
    QTest::mouseClick(Control<QPushButton>(window_, "deleteButton"), Qt::LeftButton);
    QCOMPARE(env_->host.messages.size(), size_t{2});  // the question, then the refusal
    QVERIFY2(env_->host.messages[1].find("何も書き換えていません") != std::string::npos,
             Messages());
    QCOMPARE(env_->Records().size(), size_t{4});
    // LogLines stays 0, so neither the refusals nor the two deletions made straight through
    // DeleteResultRecord have added a log line.
    QCOMPARE(LogLines(), 0);
  }

  void missingResultsFileGivesAnEmptyListAndAMessage() {
    // With no results file, opening gives an empty list and one message.
    QFile::remove(QString::fromStdString(numora::ResultsFilePath(env_->state.installation)));
    Open();
    QCOMPARE(Control<QListView>(window_, "resultsList")->model()->rowCount(), 0);
    QCOMPARE(env_->host.messages.size(), size_t{1});
    QVERIFY2(env_->host.messages[0].find("成績のファイルがまだありません") != std::string::npos,
             Messages());
    // The model has no row 0, so the double-click lands on no line and the panel stays hidden.
    DoubleClickRow(0);
    QVERIFY(!Control<QFrame>(window_, "editPanel")->isVisible());
  }

  void printWritesTheListToAPdfPage() {
    Open();
    const QString pdf =
        QString::fromStdString(env_->state.installation.dataFolder) + QStringLiteral("一覧.pdf");
    // The fake printer dialog hands out the files in `printerFiles` in turn and counts how often
    // it was asked.
    dialogs_->printerFiles = {pdf};
    QTest::mouseClick(Control<QPushButton>(window_, "printButton"), Qt::LeftButton);
    QCOMPARE(dialogs_->printerAsked, 1);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The printed output is checked by the PDF file signature alone.
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(env_->host.messages.empty());
    const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
      QDir().mkpath(dir);
      // QFile::copy does not overwrite an existing file, so an older copy is removed first.
      QFile::remove(dir + QStringLiteral("/results_browser_print.pdf"));
      QVERIFY(QFile::copy(pdf, dir + QStringLiteral("/results_browser_print.pdf")));
    }
    // Cancelled: nothing printed, nothing said.
    QTest::mouseClick(Control<QPushButton>(window_, "printButton"), Qt::LeftButton);
    QCOMPARE(dialogs_->printerAsked, 2);
    QVERIFY(env_->host.messages.empty());
  }

  void fileButtonSavesTheListAsCsv() {
    Open();
    auto* button = Control<QPushButton>(window_, "exportButton");
    QCOMPARE(button->text(), QStringLiteral("ファイル化"));
    QCOMPARE(button->toolTip(), QStringLiteral("後で加工して印刷できます"));
    const QString folder = QString::fromStdString(env_->state.installation.dataFolder);
    const QString csv = folder + QStringLiteral("一覧.csv");
    // The fake save dialog returns the entries of `saveFiles` in turn and records the names it was
    // offered.
    dialogs_->saveFiles = {csv};
    QTest::mouseClick(button, Qt::LeftButton);
    // The dialog offers a name saying what and when (the day from the program's clock).
    const QString named = QStringLiteral("成績一覧_") +
                          QString::fromStdString(numora::FileNameDate(env_->clock.Today())) +
                          QStringLiteral(".csv");
    QCOMPARE(dialogs_->suggestedFiles.size(), 1);
    QCOMPARE(QFileInfo(dialogs_->suggestedFiles[0]).fileName(), named);
    // The next save opens where this one went.
    QCOMPARE(QDir(dialogs_->folder), QFileInfo(csv).dir());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file's bytes must be exactly the core's CSV for the window's current list.
    QCOMPARE(bytes.toStdString(),
             numora::BrowserCsv(env_->state.installation, env_->state.roster, window_->list()));
    // The file starts with the UTF-8 byte order mark and has six CRLF line ends for the five
    // listed runs.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(bytes.count("\r\n"), 6);
    QCOMPARE(env_->host.messages.size(), size_t{1});
    QVERIFY2(env_->host.messages[0].find("5 件の成績を書き出しました") != std::string::npos,
             Messages());
    // The next save opens where this one went (cancelled here).
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialogs_->suggestedFiles.size(), 2);
    QCOMPARE(QFileInfo(dialogs_->suggestedFiles[1]).dir(), QFileInfo(csv).dir());
    QCOMPARE(QFileInfo(dialogs_->suggestedFiles[1]).fileName(), named);
  }

  void fileAndPdfNeverGoOverTheResultsFileOrTheLog() {
    Open();
    const std::string resultsBefore = FileBytes();
    const QString results =
        QString::fromStdString(numora::ResultsFilePath(env_->state.installation));
    const QString log = QString::fromStdString(numora::CorrectionLogPath(env_->state.installation));
    const QString folder = QString::fromStdString(env_->state.installation.dataFolder);
    const QString csv = folder + QStringLiteral("一覧.csv");
    // "ファイル化" onto the results file, then onto the log that does not exist yet: each refusal
    // is told and the dialog opens again; the third choice is written.
    dialogs_->saveFiles = {results, log, csv};
    QTest::mouseClick(Control<QPushButton>(window_, "exportButton"), Qt::LeftButton);
    QCOMPARE(dialogs_->saveTitles.size(), 3);
    QCOMPARE(env_->host.messages.size(), size_t{3});
    QVERIFY2(env_->host.messages[0].rfind("ファイル化|書き出し先「", 0) == 0, Messages());
    QVERIFY2(env_->host.messages[0].find(
                 "このインストールの成績ファイル「成績累積データ.dat」です。"
                 "ここに書き出すと、これまでのすべての成績が失われます。") != std::string::npos,
             Messages());
    QVERIFY2(
        env_->host.messages[1].find("成績修正記録「成績修正記録.txt」です。") != std::string::npos,
        Messages());
    QVERIFY2(env_->host.messages[2].find("5 件の成績を書き出しました") != std::string::npos,
             Messages());
    QCOMPARE(FileBytes(), resultsBefore);
    // The log path is refused even though no file exists there yet, so the refusal depends on the
    // path, not on the file's presence.
    QVERIFY(!QFile::exists(log));
    QVERIFY(QFile::exists(csv));

    // The CSV is there now: replacing it is asked in Japanese; "いいえ" goes back to the dialog.
    env_->host.messages.clear();
    env_->host.answerYes = false;
    // Shrinking the CSV to 3 bytes makes any unwanted overwrite visible through its size.
    QFile::resize(csv, 3);
    dialogs_->saveFiles = {csv};
    // Answering "no" to the replace question goes back to the dialog. The dialog then has no file
    // left, so it is cancelled and the CSV keeps its 3 bytes.
    QTest::mouseClick(Control<QPushButton>(window_, "exportButton"), Qt::LeftButton);
    QCOMPARE(env_->host.messages.size(), size_t{1});
    QVERIFY2(
        env_->host.messages[0].find("」は既にあります。\n置き換えますか？") != std::string::npos,
        Messages());
    QCOMPARE(QFileInfo(csv).size(), 3);
    env_->host.answerYes = true;

    // Printing without a printer: the PDF file goes through the same check.
    env_->host.messages.clear();
    // Without a printer, printing asks for a PDF file through the save dialog. The results file is
    // refused, and the second dialog, with nothing left, is cancelled; hence two dialog titles and
    // one message.
    dialogs_->printerPresent = false;
    dialogs_->saveTitles.clear();
    dialogs_->saveFiles = {results};
    QTest::mouseClick(Control<QPushButton>(window_, "printButton"), Qt::LeftButton);
    QCOMPARE(dialogs_->saveTitles, QStringList({QStringLiteral("印刷（PDFファイルに保存）"),
                                                QStringLiteral("印刷（PDFファイルに保存）")}));
    QCOMPARE(env_->host.messages.size(), size_t{1});
    QVERIFY2(env_->host.messages[0].find("成績ファイル「成績累積データ.dat」です。") !=
                 std::string::npos,
             Messages());
    QCOMPARE(FileBytes(), resultsBefore);

    // A printer dialog that prints to a file: that file is checked as well.
    env_->host.messages.clear();
    dialogs_->printerPresent = true;
    // A printer dialog that prints to a file is checked the same way. Printing to the log path is
    // refused with a message titled 印刷, then the dialog reopens and is cancelled, so it is asked
    // twice in all.
    dialogs_->printerFiles = {log};
    QTest::mouseClick(Control<QPushButton>(window_, "printButton"), Qt::LeftButton);
    QCOMPARE(dialogs_->printerAsked, 2);  // refused, then cancelled
    QCOMPARE(env_->host.messages.size(), size_t{1});
    QVERIFY2(env_->host.messages[0].rfind("印刷|", 0) == 0, Messages());
    QVERIFY(!QFile::exists(log));
    QCOMPARE(FileBytes(), resultsBefore);
  }

  void opensAtTheNewestRunsAndFindsByNumberAndName() {
    std::vector<ResultRecord> many;
    // 120 runs: run i is record i+1 on row i, by pupil 3 + i%3 at level 1 + i%4. No run has level
    // 0, so all 120 are listed.
    for (int i = 0; i < 120; ++i) {
      many.push_back(StoredRun(3 + i % 3, 1 + i % 4, 30 + i, i % 60));
    }
    WriteRecords(many);
    Open();
    // The newest runs (the end of the list) are in view.
    QScrollBar* bar = Control<QListView>(window_, "resultsList")->verticalScrollBar();
    // The list is longer than the view and opens scrolled to its end, with row 119 visible.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(
        Control<QListView>(window_, "resultsList")
            ->viewport()
            ->rect()
            .contains(
                Control<QListView>(window_, "resultsList")
                    ->visualRect(Control<QListView>(window_, "resultsList")->model()->index(119, 0))
                    .center()));
    auto* find = Control<QLineEdit>(window_, "findBox");
    auto* status = Control<QLabel>(window_, "statusLine");
    auto current = [&] { return Control<QListView>(window_, "resultsList")->currentIndex().row(); };
    // Sends one key press per character, as typing does. Unlike setText, this triggers the
    // incremental search after each character.
    auto typeInto = [&](const QString& text) {
      find->clear();
      for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(find, &press);
      }
    };
    struct Step {
      QString typed;  // typed afresh; empty: Enter for the next match
      int row;
    };
    // Records 1 to 120 on lines 0 to 119, run by pupils 3, 4, 5, 3, 4, 5, ... Typing looks from
    // the selected line on (it may match already), Enter after it.
    const Step steps[] = {
        {QStringLiteral("100"), 99},      // record 100 (no pupil has that number)
        {QStringLiteral("4"), 100},       // pupil 4 ran record 101
        {QString(), 103},                 // Enter: the next run of pupil 4
        {QStringLiteral("佐藤"), 103},    // 佐藤花子 is pupil 4: the selected line matches
        {QString(), 106},                 //
        {QStringLiteral("１１９"), 118},  // full-width digits as an input method gives them
        {QStringLiteral("鈴木"), 119},    // pupil 5
        {QString(), 2},                   // round from the top
    };
    // The search starts from row 97, record 98.
    Control<QListView>(window_, "resultsList")
        ->setCurrentIndex(Control<QListView>(window_, "resultsList")->model()->index(97, 0));
    // For each step the selected row must match, the row must be scrolled into view, and the
    // status line must stay empty while a match is found.
    for (const Step& step : steps) {
      if (step.typed.isEmpty()) {
        QTest::keyClick(find, Qt::Key_Return);
      } else {
        typeInto(step.typed);
      }
      QCOMPARE(current(), step.row);
      QVERIFY(Control<QListView>(window_, "resultsList")
                  ->viewport()
                  ->rect()
                  .contains(Control<QListView>(window_, "resultsList")
                                ->visualRect(
                                    Control<QListView>(window_, "resultsList")->currentIndex())));
      QVERIFY(status->text().isEmpty());
    }
    // "田" finds 山田太郎 on the way; "田中" finds nobody and says so, the line staying.
    typeInto(QStringLiteral("田中"));
    QCOMPARE(current(), 3);
    QCOMPARE(status->text(), QStringLiteral("「田中」に当たる行はありません。"));
    // "次を検索" with a text that has no match also leaves the selection where it is.
    QTest::mouseClick(Control<QPushButton>(window_, "findNextButton"), Qt::LeftButton);
    QCOMPARE(current(), 3);
    QVERIFY(env_->host.messages.empty());
  }

  // "次を検索" right after a name was put into the find box (pasted, or set through the
  // accessibility interface, so that no typing found a line yet) selects the first match, even
  // when that is the list's current line.
  void findNextAfterANameSelectsTheFirstMatch() {
    Open();
    auto* list = Control<QListView>(window_, "resultsList");
    // Row 0 is record 1, whose pupil is 山田太郎.
    list->setCurrentIndex(list->model()->index(0, 0));  // record 1, 山田太郎
    auto* find = Control<QLineEdit>(window_, "findBox");
    // setText sends no key events, so no incremental search has moved the selection yet. The first
    // "次を検索" therefore counts the current line as a match.
    find->setText(QStringLiteral("山田"));
    QTest::mouseClick(Control<QPushButton>(window_, "findNextButton"), Qt::LeftButton);
    QCOMPARE(list->currentIndex().row(), 0);
    // The second press moves on to row 2, record 4, the next run by pupil 3.
    QTest::mouseClick(Control<QPushButton>(window_, "findNextButton"), Qt::LeftButton);
    QCOMPARE(list->currentIndex().row(), 2);  // record 4, 山田太郎's time-out
    // From another line, a new name starts there.
    find->setText(QStringLiteral("佐藤"));
    QTest::mouseClick(Control<QPushButton>(window_, "findNextButton"), Qt::LeftButton);
    QCOMPARE(list->currentIndex().row(), 3);  // record 5
  }

  // The heads over the list's columns, and no unexplained column; a time-out reads as one.
  void headsStandOverTheColumns() {
    Open();
    auto* list = Control<QListView>(window_, "resultsList");
    // The column heads live as a child widget of the list itself. Its accessible name carries the
    // heading text with runs of spaces reduced to one.
    auto* heads = list->findChild<QWidget*>(QStringLiteral("columnHeads"));
    QVERIFY(heads != nullptr);
    QVERIFY(heads->isVisible());
    QCOMPARE(heads->accessibleName(),
             QString::fromStdString(window_->list().Heading()).simplified());
    for (const char* head :
         {"記録", "日付", "時刻", "ﾚﾍﾞﾙ", "時間", "番号", "名前", "学年", "学校"}) {
      QVERIFY2(heads->accessibleName().contains(QString::fromUtf8(head)), head);
    }
    // Above the lines, inside the list's frame, as wide as the lines' area.
    const QRect area = list->viewport()->geometry();
    // QRect::bottom() is top + height - 1, so adding one puts the heads directly against the top
    // of the lines' area, with no gap and no overlap.
    QCOMPARE(heads->geometry().bottom() + 1, area.top());
    QCOMPARE(heads->width(), area.width());
    // Row 2 is the time-out run. Its line reads 時間切れ instead of the stored seconds value.
    const QString timeOut = list->model()->index(2, 0).data().toString();
    QVERIFY2(timeOut.contains(QStringLiteral("時間切れ")), qPrintable(timeOut));
    QVERIFY2(!timeOut.contains(QStringLiteral("99999")), qPrintable(timeOut));
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      // No line may contain "++".
      QVERIFY(!list->model()->index(row, 0).data().toString().contains(QStringLiteral("++")));
    }
  }

  // "修正記録" shows every change and deletion by the run's content and names, newest first.
  void correctionLogShowsTheRunsByContent() {
    Open();
    // A change to record 2 followed by a deletion of record 1 gives two log entries.
    DoubleClickRow(1);  // record 2, 佐藤花子, 35 s
    Control<QLineEdit>(window_, "timeBox")->setText(QStringLiteral("33"));
    QTest::mouseClick(Control<QPushButton>(window_, "changeButton"), Qt::LeftButton);
    DoubleClickRow(0);  // record 1, 山田太郎
    env_->host.answerYes = true;
    QTest::mouseClick(Control<QPushButton>(window_, "deleteButton"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(window_, "logButton"), Qt::LeftButton);
    auto* panel = Control<QFrame>(window_, "logPanel");
    QVERIFY(panel->isVisible());
    auto* lines = Control<QListWidget>(window_, "logList");
    QCOMPARE(lines->count(), 2);
    QVERIFY2(
        lines->item(0)->text().contains(QStringLiteral(
            "消去　山田太郎（番号3）　2026/12/09 10:01:12　ﾚﾍﾞﾙ1　40秒　（そのときの記録番号 1）")),
        qPrintable(lines->item(0)->text()));
    QVERIFY2(lines->item(1)->text().contains(
                 QStringLiteral("変更　佐藤花子（番号4）　2026/12/09 10:02:12　ﾚﾍﾞﾙ2　35秒 → "
                                "33秒　（そのときの記録番号 2）")),
             qPrintable(lines->item(1)->text()));
    Shot(window_, QStringLiteral("results_browser_log"));
    // The panel closes by Escape in its list as well as by its close button.
    QTest::keyClick(lines, Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QTest::mouseClick(Control<QPushButton>(window_, "logButton"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(window_, "logCloseButton"), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
  }

  // "印刷" of a list narrowed by the find: a table on as many pages as it needs.
  void printTakesTheFindAndNumbersThePages() {
    // The same 120 runs as in the find test. Pupil 5 ran every third one, so 40 runs match 鈴木.
    std::vector<ResultRecord> many;
    for (int i = 0; i < 120; ++i) {
      many.push_back(StoredRun(3 + i % 3, 1 + i % 4, 30 + i, i % 60));
    }
    WriteRecords(many);
    Open();
    const QString folder = QString::fromStdString(env_->state.installation.dataFolder);
    struct Case {
      const char* find;
      int pages;
    } cases[] = {{"", 3}, {"鈴木", 1}};
    for (const Case& c : cases) {
      Control<QLineEdit>(window_, "findBox")->setText(QString::fromUtf8(c.find));
      const QString pdf =
          folder + QStringLiteral("一覧") + QString::number(c.pages) + QStringLiteral(".pdf");
      dialogs_->printerFiles = {pdf};
      QTest::mouseClick(Control<QPushButton>(window_, "printButton"), Qt::LeftButton);
      QFile file(pdf);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      QVERIFY(bytes.startsWith("%PDF-"));
      // The "/Count" entry of the PDF page tree gives the number of pages written.
      QVERIFY2(bytes.contains("/Count " + QByteArray::number(c.pages)), c.find);
      const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
      if (!dir.isEmpty()) {
        const QString copy = dir + QStringLiteral("/results_browser_print_") +
                             QString::number(c.pages) + QStringLiteral(".pdf");
        QFile::remove(copy);
        QVERIFY(QFile::copy(pdf, copy));
      }
    }
    QVERIFY(env_->host.messages.empty());
    // Without a printer the PDF file offered is named by the find and the day.
    dialogs_->printerPresent = false;
    QTest::mouseClick(Control<QPushButton>(window_, "printButton"), Qt::LeftButton);
    QCOMPARE(QFileInfo(dialogs_->suggestedFiles.last()).fileName(),
             QStringLiteral("成績一覧_鈴木_") +
                 QString::fromStdString(numora::FileNameDate(env_->clock.Today())) +
                 QStringLiteral(".pdf"));
  }

  void chooserListIsWideEnoughForTheNames() {
    // A second pupil with a long name tests that the popup is widened to fit the text.
    const std::string roster =
        "3,2017,0,0,山田太郎,0,,\r\n4,2015,0,0,長谷川　ひなた　エリザベス,0,,\r\n";
    QVERIFY(numora::WriteWholeFile(env_->state.installation.dataFolder + numora::kRosterFileName,
                                   numora::Utf8ToCp932(roster)));
    Open();
    QAbstractItemView* view = Control<QComboBox>(window_, "pupilChooser")->view();
    const QFontMetrics metrics(view->font());
    QCOMPARE(Control<QComboBox>(window_, "pupilChooser")->count(), 2);
    for (int i = 0; i < Control<QComboBox>(window_, "pupilChooser")->count(); ++i) {
      // Each entry must fit within the popup's minimum width minus the width of a vertical scroll
      // bar, so no name is cut off even when the bar shows.
      QVERIFY2(metrics.horizontalAdvance(Control<QComboBox>(window_, "pupilChooser")->itemText(i)) <
                   view->minimumWidth() - view->verticalScrollBar()->sizeHint().width(),
               qPrintable(Control<QComboBox>(window_, "pupilChooser")->itemText(i)));
    }
    QVERIFY(view->minimumWidth() >= Control<QComboBox>(window_, "pupilChooser")->width());
    // The popup is opened only for the screenshot; the panel is shown first so the chooser is
    // visible.
    DoubleClickRow(0);
    Control<QComboBox>(window_, "pupilChooser")->showPopup();
    Shot(view->window(), QStringLiteral("results_browser_chooser_list"));
    Control<QComboBox>(window_, "pupilChooser")->hidePopup();
  }

  void theOneBackButtonShowsAFreshHub() {
    Open();
    QCOMPARE(Control<QPushButton>(window_, "backButton")->text(), QStringLiteral("戻る"));
    // Leaving hides the browser at once, clears its context slot and shows a hub. The window
    // itself is deleted later, by the flush of deferred deletes.
    QTest::mouseClick(Control<QPushButton>(window_, "backButton"), Qt::LeftButton);
    QVERIFY(qobject_cast<numora::HubWindow*>(env_->ctx.hub.data()) != nullptr);
    QVERIFY(env_->ctx.resultsBrowser.isNull());
    QVERIFY(!window_->isVisible());
    DrillEnv::FlushDeletes();
    QVERIFY(window_.isNull());
    // The hub is unloaded before the browser is opened again, so the second check sees only the
    // browser's own buttons.
    numora::UnloadHub(env_->ctx);
    DrillEnv::FlushDeletes();
    // The list panel has no second "戻る" beside the first.
    Open();
    int backs = 0;
    for (const QPushButton* b : window_->findChildren<QPushButton*>()) {
      backs += b->text() == QStringLiteral("戻る") ? 1 : 0;
    }
    QCOMPARE(backs, 1);
  }

  void showFunctionOpensAFreshWindowEachTime() {
    numora::ShowResultsBrowser(env_->ctx);
    QPointer<QWidget> first = env_->ctx.resultsBrowser.data();
    QVERIFY(qobject_cast<ResultsBrowserWindow*>(first.data()) != nullptr);
    QVERIFY(first->isVisible());
    // The list is built as the next step of the event loop, once the window shows.
    QTRY_COMPARE(Control<QListView>(first, "resultsList")->model()->rowCount(), 5);
    // A second call replaces the window rather than reusing it. The first window is deleted once
    // deferred deletes are flushed.
    numora::ShowResultsBrowser(env_->ctx);
    QVERIFY(env_->ctx.resultsBrowser.data() != first.data());
    DrillEnv::FlushDeletes();
    QVERIFY(first.isNull());
    // Handing the window to `window_` lets cleanup() delete it if unloading leaves it alive.
    window_ = qobject_cast<ResultsBrowserWindow*>(env_->ctx.resultsBrowser.data());
    numora::UnloadResultsBrowser(env_->ctx);
    QVERIFY(env_->ctx.resultsBrowser.isNull());
  }

  void changeFarDownKeepsTheListWhereItWasScrolled() {
    std::vector<ResultRecord> runs;
    // 300 listed runs; double-clicking row 150 needs the list scrolled away from its top.
    for (int i = 0; i < 300; ++i) {
      runs.push_back(StoredRun(3 + i % 3, 1 + i % 4, 30 + i % 50));
    }
    WriteRecords(runs);
    Open();
    DoubleClickRow(150);
    const int scrolled = Control<QListView>(window_, "resultsList")->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    Control<QLineEdit>(window_, "timeBox")->setText(QStringLiteral("77"));
    QTest::mouseClick(Control<QPushButton>(window_, "changeButton"), Qt::LeftButton);
    QVERIFY2(env_->host.messages.empty(), Messages());
    // After the change, the same row stays selected, the scroll position is the same and the line
    // remains visible, so the list is not scrolled back.
    QCOMPARE(Control<QListView>(window_, "resultsList")->currentIndex().row(), 150);
    QCOMPARE(Control<QListView>(window_, "resultsList")->verticalScrollBar()->value(), scrolled);
    const QRect line = Control<QListView>(window_, "resultsList")
                           ->visualRect(Control<QListView>(window_, "resultsList")->currentIndex());
    QVERIFY(Control<QListView>(window_, "resultsList")->viewport()->rect().contains(line));
  }

  // Checks that a list of 100000 runs is built in full and that its last record can still be
  // opened.
  void hundredThousandRunsAreListed() {
    constexpr int kRuns = 100000;
    std::vector<ResultRecord> runs;
    runs.reserve(kRuns);
    for (int i = 0; i < kRuns; ++i) {
      runs.push_back(StoredRun(3 + i % 3, 1 + i % 4, 30 + i % 50));
    }
    WriteRecords(runs);
    Open();
    QCOMPARE(Control<QListView>(window_, "resultsList")->model()->rowCount(), kRuns);
    const QString last =
        Control<QListView>(window_, "resultsList")->model()->index(kRuns - 1, 0).data().toString();
    // With six-digit record numbers the number field widens to six places: the last line begins
    // with "100000 " and the first with "     1 ", whereas the small list used four places.
    QVERIFY2(last.startsWith(QStringLiteral("100000 2026/12/09")), qPrintable(last));
    QVERIFY(Control<QListView>(window_, "resultsList")
                ->model()
                ->index(0, 0)
                .data()
                .toString()
                .startsWith(QStringLiteral("     1 ")));
    DoubleClickRow(kRuns - 1);
    QVERIFY(Control<QFrame>(window_, "editPanel")->isVisible());
    QCOMPARE(Control<QLabel>(window_, "recordLabel")->text(), QStringLiteral("100000"));
  }

 private:
  // The window owns the fake dialogs; `dialogs_` is a plain pointer that stays usable while the
  // window lives. Open sets the context slot itself and calls load() directly, instead of going
  // through ShowResultsBrowser, which fills the list later.
  void Open() {
    auto dialogs = std::make_unique<FakeOutputDialogs>();
    dialogs_ = dialogs.get();
    window_ = new ResultsBrowserWindow(env_->ctx, std::move(dialogs));
    env_->ctx.resultsBrowser = window_.data();
    window_->resize(1024, 768);
    window_->show();
    window_->load();
    // Waiting until the window is exposed makes item geometry valid for the mouse clicks that
    // follow.
    QVERIFY(QTest::qWaitForWindowExposed(window_));
  }
  // Scrolls the row into view first, so its rectangle lies inside the viewport and a click there
  // reaches it.
  QPoint RowPoint(int row) {
    const QModelIndex index = Control<QListView>(window_, "resultsList")->model()->index(row, 0);
    Control<QListView>(window_, "resultsList")->scrollTo(index);
    return Control<QListView>(window_, "resultsList")->visualRect(index).center();
  }
  void ClickRow(int row) {
    QTest::mouseClick(Control<QListView>(window_, "resultsList")->viewport(), Qt::LeftButton, {},
                      RowPoint(row));
  }
  // A single click comes before the double-click, as the first press of a real double-click would,
  // so the row is selected first.
  void DoubleClickRow(int row) {
    const QPoint p = RowPoint(row);
    QTest::mouseClick(Control<QListView>(window_, "resultsList")->viewport(), Qt::LeftButton, {},
                      p);
    QTest::mouseDClick(Control<QListView>(window_, "resultsList")->viewport(), Qt::LeftButton, {},
                       p);
  }
  // Encodes each record into its own fixed-size slot and replaces the whole results file.
  void WriteRecords(const std::vector<ResultRecord>& records) {
    std::string bytes(records.size() * numora::kResultRecordSize, '\0');
    for (size_t i = 0; i < records.size(); ++i) {
      numora::EncodeResultRecord(records[i], reinterpret_cast<unsigned char*>(bytes.data()) +
                                                 i * numora::kResultRecordSize);
    }
    QVERIFY(numora::WriteWholeFile(numora::ResultsFilePath(env_->state.installation), bytes));
  }
  // The read result is not checked: a missing file gives an empty string.
  std::string FileBytes() {
    std::string bytes;
    numora::ReadWholeFile(numora::ResultsFilePath(env_->state.installation), bytes);
    return bytes;
  }
  // The read result holds a possibly missing text. A missing log counts as 0 lines, and otherwise
  // each newline counts as one entry.
  int LogLines() {
    const auto log = numora::ReadCorrectionLog(env_->state.installation);
    const std::string text = log && log.value() ? *log.value() : std::string();
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
  // Joins the messages into a member string, so the pointer stays valid after the return for
  // QVERIFY2 to print.
  const char* Messages() {
    messagesText_.clear();
    for (const auto& m : env_->host.messages) {
      messagesText_ += m + "\n";
    }
    return messagesText_.c_str();
  }

  // Held by unique_ptr, so cleanup() can end the environment after the window is gone.
  std::unique_ptr<DrillEnv> env_;
  // A QPointer, which becomes null when the window is deleted by the application's own deferred
  // delete.
  QPointer<ResultsBrowserWindow> window_;
  // Points into the window's dialogs; it is valid only while the window opened by Open() exists.
  FakeOutputDialogs* dialogs_ = nullptr;
  std::string messagesText_;
};

QTEST_MAIN(ResultsBrowserWindowTest)
#include "results_browser_window_test.moc"
