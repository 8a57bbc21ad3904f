// The windows on a real X server without a window manager (a kiosk set-up) whose screen is larger
// than 1024 × 768: every full-screen window covers the whole screen with its canvas scaled to it,
// and the wait window is small and in the middle. CTest runs this program under Xvfb with a
// 1280 × 1024 screen.

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "drill_test_env.h"
#include "ui/common/form_widget.h"
#include "ui/drill/drill_window.h"
#include "ui/drill/evaluation_window.h"
#include "ui/hub/hub_window.h"
#include "ui/roster/name_selection_window.h"
#include "ui/startup/splash_window.h"
#include "ui_test_support.h"

using numora::FormWidget;
using numora::testing::Control;
using numora::testing::DrillEnv;

namespace {

QRect ScreenArea() {
  return QGuiApplication::primaryScreen()->geometry();
}

// The canvas keeps its 1024 × 768 shape and grows by the smaller ratio: on a 1280 × 1024 screen
// that is min(1.25, 1.333…) = 1.25.
double CanvasScale() {
  const QRect s = ScreenArea();
  return std::min(s.width() / 1024.0, s.height() / 768.0);
}

}  // namespace

class ScreenFillTest : public QObject {
  Q_OBJECT

 private slots:
  // Skips the whole program on any platform other than xcb; the screen must be larger than 1024 ×
  // 768 in both directions, or a window that fills it would prove nothing.
  void initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      QSKIP("needs an X server (CTest runs it under Xvfb)");
    }
    const QRect s = ScreenArea();
    QVERIFY2(s.width() > 1024 && s.height() > 768,
             qPrintable(QStringLiteral("screen %1×%2").arg(s.width()).arg(s.height())));
  }
  void init() { env_ = std::make_unique<DrillEnv>(); }
  // The environment is dropped first, then the deletions it queued are carried out, so the next
  // test starts with no windows left over.
  void cleanup() {
    env_.reset();
    DrillEnv::FlushDeletes();
  }

  void fullScreenWindowsCoverTheScreen_data() {
    QTest::addColumn<QString>("window");
    for (const char* name : {"splash", "name selection", "hub", "drill", "evaluation"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
  }
  void fullScreenWindowsCoverTheScreen() {
    QFETCH(QString, window);
    DrillEnv& env = *env_;
    FormWidget* form = nullptr;
    if (window == QLatin1String("splash")) {
      // The splash needs a program folder set; its set-up timer is stopped so only the window is
      // checked, and nothing is set up.
      env.state.installation.programFolder = "/opt/numora/";
      auto* splash = numora::ShowSplash(env.ctx);
      Control<QTimer>(splash, "setUpTimer")->stop();  // no set-up: only the window is looked at
      form = splash;
      // With the context pointer cleared and delete-on-close turned off, splashOwner is the only
      // owner and deletes the splash once.
      env.ctx.splash = nullptr;
      form->setAttribute(Qt::WA_DeleteOnClose, false);
    } else if (window == QLatin1String("name selection")) {
      // The name selection reads a roster named 新名簿.txt in Shift_JIS from the data root, so one
      // pupil line is written there first.
      env.state.installation.dataRootFolder = env.state.installation.dataFolder;
      env.state.installation.schoolYearStartMonth = 4;
      QVERIFY(numora::WriteWholeFile(env.state.installation.dataRootFolder + "新名簿.txt",
                                     numora::Utf8ToCp932("3,2019,0,0,山田　花子,0,,\r\n")));
      numora::ShowNameSelection(env.ctx);
      form = qobject_cast<FormWidget*>(env.ctx.nameSelection.data());
    } else if (window == QLatin1String("hub")) {
      numora::ShowHub(env.ctx, numora::HubEntryOf(env.state.session));
      form = qobject_cast<FormWidget*>(env.ctx.hub.data());
    } else if (window == QLatin1String("drill")) {
      numora::StartDrill(env.ctx, 1);
      form = qobject_cast<FormWidget*>(env.ctx.drill.data());
    } else {
      numora::RunRecording stored;
      stored.stored = true;
      numora::ShowEvaluation(env.ctx, numora::FinishedRun{DrillEnv::kPupil, 1, 50, false}, stored);
      form = qobject_cast<FormWidget*>(env.ctx.evaluation.data());
    }
    QVERIFY(form != nullptr);
    // Owns only the splash; every other window stays owned through the environment's context.
    const std::unique_ptr<FormWidget> splashOwner(window == QLatin1String("splash") ? form
                                                                                    : nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // QTRY_COMPARE checks again and again until its timeout, since the X server may set the size
    // some time after the window is exposed.
    QTRY_COMPARE(form->geometry(), ScreenArea());
    QTRY_COMPARE(form->scale(), CanvasScale());
    if (window == QLatin1String("drill")) {
      // The canvas is scaled: the drill area spans the screen's width.
      auto* drill = static_cast<numora::DrillWindow*>(form);
      // The board is 1024 canvas units wide, so on a 1280 × 1024 screen it measures lround(1024 ×
      // 1.25) = 1280, the full screen width.
      QCOMPARE(Control<QFrame>(drill, "drillBoard")->width(),
               static_cast<int>(std::lround(1024 * CanvasScale())));
    }
  }

  void waitWindowIsSmallAndCentred() {
    DrillEnv& env = *env_;
    numora::ShowWaitWindow(env.ctx);
    QWidget* wait = env.ctx.waitWindow.data();
    QVERIFY(wait != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(wait));
    const QRect s = ScreenArea();
    // The allowance of one pixel covers rounding of the centre of an even or odd width; QTRY waits
    // for the window to be moved into place.
    QTRY_VERIFY(qAbs(wait->geometry().center().x() - s.center().x()) <= 1);
    QVERIFY(qAbs(wait->geometry().center().y() - s.center().y()) <= 1);
    // Small means under half the screen's width and under a quarter of its height.
    QVERIFY(wait->width() < s.width() / 2);
    QVERIFY(wait->height() < s.height() / 4);
    numora::UnloadWaitWindow(env.ctx);
  }

 private:
  std::unique_ptr<DrillEnv> env_;
};

QTEST_MAIN(ScreenFillTest)
#include "screen_fill_test.moc"
