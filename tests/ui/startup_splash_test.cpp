// The splash window: date caption, season colour, seeding, the one tick and a failing set-up.

#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <filesystem>

#include "core/installation/sound_cues.h"
#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "support/wav_fixtures.h"
#include "ui/startup/splash_window.h"
#include "ui/startup/wait_window.h"
#include "ui_test_support.h"

using numora::PathText;
using numora::testing::Control;
using numora::testing::UiFixture;

namespace {

namespace fs = std::filesystem;

// Converts the UTF-8 text to CP932 and writes it as the whole file, creating the parent folders
// first. A failed write marks the test failed but returns only from this helper, so the calling
// test goes on.
void WriteCp932(const fs::path& file, const std::string& utf8) {
  fs::create_directories(file.parent_path());
  QVERIFY(numora::WriteWholeFile(PathText(file), numora::Utf8ToCp932(utf8)));
}

// A sound table naming one short sound for each cue the program plays, and the fixed sounds.
void WriteSounds(const fs::path& folder) {
  // Each line names a cue and the sound "a". That sound is the a.wav written below, alongside the
  // two fixed sounds, so every cue has a short, valid file behind it.
  WriteCp932(folder / "新音ファイル.txt",
             "正解音2,a,*\r\n間違い音2,a,*\r\n自己最高音2,a,*\r\n不合格音1,a,*\r\n");
  for (const char* name : {"a.wav", "最高1.wav", "合格.wav"}) {
    numora::testing::WriteShortWav(folder / fs::u8path(name));
  }
}

// Deletes a window at the end of a test, however the test ends, unless it is already gone.
struct WindowGuard {
  // A QPointer turns null once the widget is destroyed elsewhere, for example when the splash
  // unloads itself. Deleting that null pointer then does nothing, so the window is never deleted
  // twice.
  QPointer<QWidget> window;
  ~WindowGuard() { delete window.data(); }
};

}  // namespace

class StartupSplashTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // A per-process folder under the temporary directory. Qt runs init and cleanup around each
    // test function and each data row, so every row starts from an empty folder, whatever an
    // earlier run left behind.
    base_ = fs::temp_directory_path() /
            ("numora_splash_" + std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(base_);
  }
  void cleanup() { fs::remove_all(base_); }

  void showsEraDateAndSeasonColour_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("date");
    QTest::addColumn<unsigned>("colour");
    QTest::newRow("winter") << 2026 << 12 << 10 << "令和8年 12月 10日（木）" << 0xC0FFC0u;
    QTest::newRow("heisei spring") << 2019 << 4 << 30 << "平成31年 4月 30日（火）" << 0xC0FFC0u;
    QTest::newRow("february") << 2027 << 2 << 1 << "令和9年 2月 01日（月）" << 0x0080FFu;
    QTest::newRow("summer") << 2026 << 7 << 15 << "令和8年 7月 15日（水）" << 0xC0C000u;
    QTest::newRow("autumn") << 2026 << 10 << 5 << "令和8年 10月 05日（月）" << 0x0040C0u;
  }

  void showsEraDateAndSeasonColour() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, date);
    QFETCH(unsigned, colour);
    UiFixture f;
    f.fakes.clock.Set(year, month, day, 8, 30, 15);
    f.state.installation.programFolder = "/opt/KT0042/build/";
    auto* splash = numora::ShowSplash(f.ctx);
    const WindowGuard guard{splash};
    QCOMPARE(Control<QLabel>(splash, "dateLabel")->text(), date);
    QCOMPARE(Control<QLabel>(splash, "waitLabel")->text(),
             QStringLiteral("Just a moment, please."));
    QCOMPARE(f.state.installation.seasonColour, colour);
    QCOMPARE(splash->palette().color(QPalette::Window), numora::QColourFromBgr(colour));
    QCOMPARE(f.fakes.random.seeds.size(), size_t{1});
    QVERIFY(std::abs(f.fakes.random.seeds[0] - (8 * 3600.0 + 30 * 60 + 15)) < 0.01);
    QVERIFY(f.state.installation.developmentLayout);
    // Set-up is deferred to a 100 ms timer. This test only checks that the timer is armed and
    // never lets it fire.
    QVERIFY(Control<QTimer>(splash, "setUpTimer")->isActive());
    QCOMPARE(Control<QTimer>(splash, "setUpTimer")->interval(), 100);
    QVERIFY(f.ctx.splash == splash);
    // Only the winter row saves a picture of the window, so repeated rows do not overwrite it.
    if (QString(QTest::currentDataTag()) == "winter") splash->grab().save("/tmp/numora_splash.png");
  }

  // The program folder exists, but no パスデータ.txt sits in its parent. The test calls runSetUp
  // directly instead of waiting for the timer. It expects one 注意 message naming that file, stopped
  // timer, a nonzero end code, no name selection and no data folder.
  void failingSetUpShowsTheFileAndEnds() {
    UiFixture f;
    f.state.installation.programFolder = PathText(base_ / "apps" / "numora") + "/";
    fs::create_directories(base_ / "apps" / "numora");
    auto* splash = numora::ShowSplash(f.ctx);
    const WindowGuard guard{splash};
    splash->runSetUp();
    QVERIFY(!Control<QTimer>(splash, "setUpTimer")->isActive());
    QCOMPARE(f.fakes.host.messages.size(), size_t{1});
    const QString message = QString::fromStdString(f.fakes.host.messages[0]);
    QVERIFY2(message.startsWith("注意|"), qPrintable(message));
    QVERIFY2(message.contains(QString::fromStdString(PathText(base_ / "apps" / "パスデータ.txt"))),
             qPrintable(message));
    QCOMPARE(f.fakes.host.endedWith.size(), size_t{1});
    QVERIFY(f.fakes.host.endedWith[0] != 0);
    QVERIFY(!f.ctx.nameSelection);
    QVERIFY(!fs::exists(base_ / "data"));  // nothing written
  }

  // Levels whose standards cannot time a run are named in one notice; the start-up goes on.
  void tickSetsUpAndOpensTheNameSelection_data() {
    QTest::addColumn<QString>("levelLines");
    QTest::addColumn<QString>("notice");  // empty: no message
    // A complete level line with target time 40 and minimum time 60. The last row's second line
    // has minimum 0, so level 2 is reported as not positive. Levels 3 and 4 are reported as
    // missing.
    const QString line = QStringLiteral("40,60,100,3,1,10,0,7,1,,,\r\n");
    const QString head = QStringLiteral(
        "目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\r\n");
    QTest::newRow("four levels") << head + line.repeated(4) << QString();
    QTest::newRow("header only")
        << head
        << QStringLiteral(
               "・レベル1の行がありません。\n・レベル2の行がありません。\n"
               "・レベル3の行がありません。\n・レベル4の行がありません。\n");
    // With an empty file, only the start of the notice is compared: the missing-level-1 line and
    // the beginning of the level-2 line.
    QTest::newRow("empty file") << QString()
                                << QStringLiteral("・レベル1の行がありません。\n・レベル2の");
    QTest::newRow("two levels, one without a minimum time")
        << head + line + QStringLiteral("40,0,100,3,1,10,0,7,1,,,\r\n")
        << QStringLiteral(
               "・レベル2の目標Timeまたは最低Timeが正の数ではありません。\n"
               "・レベル3の行がありません。\n・レベル4の行がありません。\n");
  }

  void tickSetsUpAndOpensTheNameSelection() {
    QFETCH(QString, levelLines);
    QFETCH(QString, notice);
    const fs::path data = base_ / "data";
    fs::create_directories(base_ / "apps" / "numora");
    // The path file's first line is the data folder, with a trailing slash, followed by nine lines
    // of 0.
    WriteCp932(base_ / "apps" / "パスデータ.txt",
               PathText(data) + "/\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    WriteCp932(data / "共通データ.txt",
               "4\r\n12345ひかり小\r\n0\r\n0\r\n0\r\n1234\r\n0\r\n0\r\n0\r\n0\r\n");
    WriteCp932(data / "numora" / "タイム回数データ.txt", levelLines.toStdString());
    WriteSounds(data / "音フォルダ");
    WriteCp932(data / "新名簿.txt", "1,2018,0,0,山田　花子,0,,\r\n");
    UiFixture f;
    f.state.installation.programFolder = PathText(base_ / "apps" / "numora") + "/";
    QPointer<numora::SplashWindow> splash = numora::ShowSplash(f.ctx);
    const WindowGuard guard{splash.data()};
    splash->runSetUp();
    if (notice.isEmpty()) {
      QVERIFY2(f.fakes.host.messages.empty(),
               f.fakes.host.messages.empty() ? "" : f.fakes.host.messages[0].c_str());
      // With four valid lines, the loaded standards hold the target time 40.
      QCOMPARE(f.state.catalogue.standards[1].targetTime, 40);
    } else {
      QCOMPARE(f.fakes.host.messages.size(), size_t{1});
      const QString message = QString::fromStdString(f.fakes.host.messages[0]);
      QVERIFY2(
          message.startsWith(QStringLiteral("注意|基準データファイル「タイム回数データ.txt」")),
          qPrintable(message));
      QVERIFY2(message.contains(notice), qPrintable(message));
      QVERIFY2(message.contains(
                   QString::fromStdString(PathText(data / "numora" / "タイム回数データ.txt"))),
               qPrintable(message));
    }
    QVERIFY(f.fakes.host.endedWith.empty());
    QCOMPARE(f.state.installation.schoolName, std::string("ひかり小"));
    QVERIFY(f.ctx.nameSelection);  // the selection screen is open
    QTRY_VERIFY(splash.isNull());  // and the splash unloaded
    // The name selection window is not deleted by anything in the test, so it is removed here
    // before the fixture goes away.
    if (f.ctx.nameSelection) delete f.ctx.nameSelection.data();
  }

  // The sound files and the data-change password are checked at start-up and told once; the
  // program goes on, and the sounds told of are not played.
  void startUpTellsOfSoundsAndPasswordOnce_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("longSound");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("no password") << QString() << false
                                 << QStringList{
                                        "データ変更パスワード（6番目の項目）が書かれていません",
                                        "共通データ.txt"};
    // This row gives a valid password, so the only notice is about the 680-second sound.
    QTest::newRow("a 680 s sound")
        << QStringLiteral("1234") << true
        << QStringList{"音声ファイルに問題があります（1 件）", "「a.wav」は 680 秒あり"};
  }
  void startUpTellsOfSoundsAndPasswordOnce() {
    QFETCH(QString, password);
    QFETCH(bool, longSound);
    QFETCH(QStringList, said);
    const fs::path data = base_ / "data";
    fs::create_directories(base_ / "apps" / "numora");
    WriteCp932(base_ / "apps" / "パスデータ.txt",
               PathText(data) + "/\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    WriteCp932(data / "共通データ.txt", "4\r\n12345ひかり小\r\n0\r\n0\r\n0\r\n" +
                                            password.toStdString() + "\r\n0\r\n0\r\n0\r\n0\r\n");
    WriteCp932(data / "numora" / "タイム回数データ.txt",
               "目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,\r\n" +
                   QStringLiteral("40,60,100,3,1,10,0,7,1,,,\r\n").repeated(4).toStdString());
    WriteSounds(data / "音フォルダ");
    // Overwrites the short a.wav written by WriteSounds, so every cue that points at "a" now
    // points at a 680-second file.
    if (longSound) numora::testing::WriteSparseWav(data / "音フォルダ" / "a.wav", 680);
    WriteCp932(data / "新名簿.txt", "1,2018,0,0,山田　花子,0,,\r\n");
    UiFixture f;
    f.state.installation.programFolder = PathText(base_ / "apps" / "numora") + "/";
    QPointer<numora::SplashWindow> splash = numora::ShowSplash(f.ctx);
    const WindowGuard guard{splash.data()};
    splash->runSetUp();
    // Whichever problem a row sets up, the program must tell of it in exactly one message.
    QCOMPARE(f.fakes.host.messages.size(), size_t{1});
    const QString message = QString::fromStdString(f.fakes.host.messages[0]);
    for (const QString& part : said) QVERIFY2(message.contains(part), qPrintable(message));
    QVERIFY(f.fakes.host.endedWith.empty());
    QVERIFY(f.ctx.nameSelection);
    // A wrong answer's cue that was told of plays nothing and never ends the program.
    for (int i = 0; i < 6; ++i) {
      QVERIFY(numora::PlayCueWatched(f.state.installation, f.state.sound, f.fakes.services,
                                     numora::kCueWrong)
                  .ok());
    }
    QVERIFY(f.fakes.host.endedWith.empty());
    QCOMPARE(f.fakes.sound.played.empty(), longSound);
    QTRY_VERIFY(splash.isNull());
    if (f.ctx.nameSelection) delete f.ctx.nameSelection.data();
  }

  void waitWindowShowsWhiteLabel() {
    UiFixture f;
    // The wait window is reached through f.ctx.waitWindow. The qobject_cast checks that it is
    // really a WaitWindow before its label and colour are read.
    numora::ShowWaitWindow(f.ctx);
    auto* w = qobject_cast<numora::WaitWindow*>(f.ctx.waitWindow.data());
    QVERIFY(w != nullptr);
    QCOMPARE(w->objectName(), QStringLiteral("waitWindow"));
    QCOMPARE(Control<QLabel>(w, "waitLabel")->text(), QStringLiteral("Just a moment, please."));
    QCOMPARE(Control<QLabel>(w, "waitLabel")->palette().color(QPalette::WindowText),
             QColor(Qt::white));
    QVERIFY(w->isVisible());
    w->grab().save("/tmp/numora_wait_window.png");
    // UnloadWaitWindow's deletion is awaited through this pointer with QTRY_VERIFY, which keeps
    // processing events until the pointer turns null.
    QPointer<QWidget> guard(w);
    numora::UnloadWaitWindow(f.ctx);
    QTRY_VERIFY(guard.isNull());
  }

 private:
  // Reset by init and removed again by cleanup around each test.
  fs::path base_;
};

// Creates the application object and runs every private slot as a test, together with its _data
// rows.
QTEST_MAIN(StartupSplashTest)
#include "startup_splash_test.moc"
