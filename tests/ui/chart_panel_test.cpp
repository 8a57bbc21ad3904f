// The hub's personal time view and its chart panel: the level columns list the pupil's own runs,
// "グラフ" paints the core's chart on the drawing surface (checked pixel by pixel against the
// model), a fourth level clears the picture, other pupils are charted from the roster list, and a
// teacher's "印刷" prints the same display list (to a PDF file here).
// Selected lines of the program's lists are solid highlight with highlighted text, also without
// the focus, under the classic Windows style (where Qt has it) as under Fusion.
// With NUMORA_SCREENSHOT_DIR set the personal view, the chart and the printed PDF are saved there.

#include "ui/hub/chart_panel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QtTest>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>

#include "core/admin/output_names.h"
#include "core/app/start_up.h"
#include "core/hub/chart_model.h"
#include "core/installation/installation.h"
#include "core/installation/season.h"
#include "core/platform/cp932.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_clock.h"
#include "core/records/results_file.h"
#include "core/records/sentinels.h"
#include "core/roster/roster.h"
#include "drill_test_env.h"
#include "fake_output_dialogs.h"
#include "support/hub_env.h"
#include "support/outcome.h"
#include "ui/common/form_widget.h"
#include "ui/hub/hub_window.h"
#include "ui_test_support.h"

using numora::Chart;
using numora::ChartBand;
using numora::ChartPanel;
using numora::ChartSurface;
using numora::HubWindow;
using numora::testing::Control;
using numora::testing::DrillEnv;
using numora::testing::FakeOutputDialogs;
using numora::testing::RosterFile;
using numora::testing::Shown;
using numora::testing::Snap;

namespace {

// The personal time view and its chart panel, opened as a user does: "個人ﾀｲﾑ", then "グラフ".
ChartPanel* OpenChart(const HubWindow* hub) {
  Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kPersonal)->click();
  Control<QPushButton>(hub, "chartButton")->click();
  return Control<ChartPanel>(hub, "chartPanel");
}

// The pupil a roster list line stands for, as the panel keeps it.
int PupilOfLine(const QListWidget* roster, int row) {
  return roster->item(row)->data(Qt::UserRole).toInt();
}

QStringList Selected(const QListWidget* list) {
  QStringList lines;
  for (int k = 0; k < list->count(); ++k) {
    if (list->item(k)->isSelected()) {
      lines << list->item(k)->text();
    }
  }
  return lines;
}

bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

// The darkest pixel at or next to a point: a one-pixel line may fall between two pixel rows, and
// is then drawn half into each.
QColor DarkestAround(const QImage& image, QPoint at) {
  QColor darkest = image.pixelColor(at);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const QColor c = image.pixelColor(at + QPoint(dx, dy));
      if (c.lightness() < darkest.lightness()) {
        darkest = c;
      }
    }
  }
  return darkest;
}

// Every point of the chart's shown page has its colour on the surface, at the place the model
// gives; the bests' joining lines are red half-way between them.
// timeOuts, when given, receives the number of time-outs checked.
void CheckPainted(ChartSurface* surface, int* timeOuts = nullptr) {
  const QImage image = surface->grab().toImage();
  const QRectF area(QPointF(0, 0), QSizeF(surface->size()));
  const Chart& chart = surface->chart();
  int checked = 0;
  for (const ChartBand& band : chart.bands) {
    if (band.page != surface->shownPage()) {
      continue;
    }
    for (const auto& p : band.points) {
      const QPoint at = numora::ChartPagePoint(band, p.x, p.y, false, area).toPoint();
      const QColor want = p.newBest ? QColor(255, 0, 0) : QColor(0, 0, 255);
      QVERIFY2(Near(image.pixelColor(at), want),
               qPrintable(QStringLiteral("level %1 run %2 at %3,%4 is %5")
                              .arg(band.level)
                              .arg(p.run)
                              .arg(at.x())
                              .arg(at.y())
                              .arg(image.pixelColor(at).name())));
      ++checked;
    }
    for (const auto& l : band.lines) {
      if (l.role != numora::ChartLineRole::kBestStep) {
        continue;
      }
      const QPoint mid =
          numora::ChartPagePoint(band, (l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2, false, area).toPoint();
      QVERIFY(Near(image.pixelColor(mid), QColor(255, 0, 0)));
    }
    // A time-out is a dark orange cross on the top edge of the time axis.
    for (const auto& x : band.timeOuts) {
      const QPoint at = numora::ChartPagePoint(band, x.x, x.y, false, area).toPoint();
      QVERIFY2(Near(image.pixelColor(at), numora::QColourFromBgr(numora::kChartTimeOutColour)),
               qPrintable(QStringLiteral("level %1 time-out at %2,%3 is %4")
                              .arg(band.level)
                              .arg(at.x())
                              .arg(at.y())
                              .arg(image.pixelColor(at).name())));
      if (timeOuts != nullptr) {
        ++*timeOuts;
      }
    }
    // The axes' corner is drawn in black.
    const QPoint corner = numora::ChartPagePoint(band, 0.2, 0.8, false, area).toPoint();
    QVERIFY2(Near(DarkestAround(image, corner), QColor(0, 0, 0)),
             qPrintable(QStringLiteral("level %1 axes corner at %2,%3 is %4")
                            .arg(band.level)
                            .arg(corner.x())
                            .arg(corner.y())
                            .arg(image.pixelColor(corner).name())));
  }
  QVERIFY(checked > 0);
}

// A line of a list painted by its delegate as in a window that does not have the focus, where
// the style's palette gives selected lines a pale grey.
QImage PaintUnfocusedLine(const QAbstractItemView* list, const QModelIndex& index, bool selected) {
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.widget = list;
  option.font = list->font();
  option.rect = QRect(QPoint(0, 0), list->visualRect(index).size());
  option.state &= ~(QStyle::State_Active | QStyle::State_HasFocus);
  option.state |= QStyle::State_Enabled;
  if (selected) {
    option.state |= QStyle::State_Selected;
  }
  QImage image(option.rect.size(), QImage::Format_RGB32);
  image.fill(list->palette().color(QPalette::Base));
  QPainter painter(&image);
  list->itemDelegate()->paint(&painter, option, index);
  painter.end();
  return image;
}

// The number of pixels of a colour (within a few steps) in an image.
int CountNear(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
          std::abs(c.blue() - colour.blue()) < 8) {
        ++count;
      }
    }
  }
  return count;
}

// A palette as a Windows desktop gives it: a solid blue selection in the focused window, a pale
// grey one elsewhere, white highlighted text.
QPalette DesktopListPalette(QPalette palette) {
  palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x00, 0x78, 0xD7));
  palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xF0, 0xF0, 0xF0));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Base, Qt::white);
  return palette;
}

// Checks that a list's delegate paints a selected line as one solid band of the focused
// highlight with white text, and a line not selected as black on white.
void CheckSelectedLineIsSolid(QAbstractItemView* list, const QModelIndex& index) {
  const QPalette palette = list->palette();
  const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
  const QImage selected = PaintUnfocusedLine(list, index, true);
  const int area = selected.width() * selected.height();
  QCOMPARE(CountNear(selected, palette.color(QPalette::Inactive, QPalette::Highlight)), 0);
  QVERIFY2(CountNear(selected, highlight) > area / 2, "the selection is not solid highlight");
  QVERIFY2(CountNear(selected, Qt::white) > 0, "no highlighted text on the selection");
  QCOMPARE(CountNear(selected, Qt::black), 0);
  const QImage plain = PaintUnfocusedLine(list, index, false);
  QCOMPARE(CountNear(plain, highlight), 0);
  QVERIFY(CountNear(plain, Qt::black) > 0);
}

}  // namespace

class ChartPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    env_ = std::make_unique<DrillEnv>();
    AddRoster(*env_, RosterFile::kWritten);
    DrillEnv& env = *env_;
    // The pupil: 40, 35, 38 s and a time-out on level 1; runs on levels 2 to 4. Others too.
    Runs(env, DrillEnv::kPupil, 1, 7, {40, 35});
    Runs(env, DrillEnv::kPupil, 1, 8, {numora::kTimeOutSeconds, 38});
    Runs(env, DrillEnv::kPupil, 2, 8, {70, 66, 72, 60});
    Runs(env, DrillEnv::kPupil, 3, 9, {95, 90});
    Runs(env, DrillEnv::kPupil, 4, 9, {120, 110});
    Runs(env, 1, 1, 9, {30, 33});
    Runs(env, 2, 2, 9, {55});
    Runs(env, 4, 4, 9, {100});
    env.clock.Set(2026, 12, 10, 10, 0, 0);
    env.state.installation.seasonColour = 0xC0FFC0;  // a season colour of the form
  }
  void cleanup() {
    env_.reset();
    DrillEnv::FlushDeletes();
  }

  void personalViewAndChartPaintTheModel() {
    DrillEnv& env = *env_;
    HubWindow* hub = Show(env);
    QVERIFY(hub != nullptr);
    auto* chartButton = Control<QPushButton>(hub, "chartButton");
    auto* panel = Control<ChartPanel>(hub, "chartPanel");
    QVERIFY(!chartButton->isVisible());
    QVERIFY(!panel->isVisible());

    // The personal time view: each column lists the pupil's own runs in date order.
    auto* personal = Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kPersonal);
    QVERIFY(personal->isEnabled());
    personal->click();
    QCOMPARE(Control<QLabel>(hub, "listTitleLabel")->text(), QStringLiteral("個人別ﾀｲﾑ"));
    QVERIFY(chartButton->isVisible());
    numora::ChartScope scope;
    scope.now = env.clock.Now();
    scope.pupil = DrillEnv::kPupil;
    const auto lists = numora::BuildPersonalRunLists(
        env.state.catalogue, env.state.roster,
        numora::ReadChartRecords(env.state.installation, env.state.stats, env.services, scope)
            .records,
        env.clock.Now(), DrillEnv::kPupil, numora::kAllGrades);
    for (int level = 1; level <= 4; ++level) {
      QStringList want;
      for (const auto& line : lists[static_cast<size_t>(level)]) {
        want << QString::fromStdString(line);
      }
      QCOMPARE(Shown(Control<QListWidget>(hub, "scoreList", level)), want);
      QVERIFY(Control<QListWidget>(hub, "scoreList", level)->isVisible());
    }
    QCOMPARE(Shown(Control<QListWidget>(hub, "scoreList", 1)),
             (QStringList{"2026/12/07 08:01:00  40秒", "2026/12/07 08:02:00  35秒",
                          "2026/12/08 08:01:00", "2026/12/08 08:02:00  38秒"}));
    QVERIFY(Control<QPushButton>(hub, "startButton", 1)->isEnabled());
    Snap(hub, QStringLiteral("personal_view"));

    // "グラフ": the first three levels of the hub's pupil, as the core builds them.
    chartButton->click();
    QVERIFY(panel->isVisible());
    auto* levels = Control<QListWidget>(panel, "levelList");
    QCOMPARE(Shown(levels), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(Selected(levels), (QStringList{"1", "2", "3"}));
    QVERIFY(!Control<QListWidget>(panel, "rosterList")->isVisible());
    QVERIFY(Control<QPushButton>(panel, "otherPupilsButton")->isVisible());
    QVERIFY(!Control<QPushButton>(panel, "printButton")->isVisible());  // not a teacher
    QVERIFY(!Control<QPushButton>(panel, "classPrintButton")->isVisible());
    QCOMPARE(Control<QLabel>(panel, "levelHead")->text(), QStringLiteral("ﾚﾍﾞﾙ"));

    numora::ChartRequest request;
    request.pupil = DrillEnv::kPupil;
    request.currentPupil = DrillEnv::kPupil;
    request.levels = {1, 2, 3};
    request.filterText = numora::kAllGrades;
    request.rankingKind = numora::kCumulativeRanking;
    request.now = env.clock.Now();
    request.schoolName = env.state.installation.schoolName;
    const Chart want = numora::BuildChart(
        env.state.catalogue, env.state.roster, env.state.stats,
        numora::ReadChartRecords(env.state.installation, env.state.stats, env.services,
                                 numora::ChartScope::ForPupil(request))
            .records,
        request);
    const Chart& shown = panel->shownChart();
    QCOMPARE(shown.bands.size(), size_t{3});
    for (size_t i = 0; i < 3; ++i) {
      QCOMPARE(shown.bands[i].statistics, want.bands[i].statistics);
      QCOMPARE(shown.bands[i].points.size(), want.bands[i].points.size());
    }
    // Level 1: 40 and 35 are red and joined, 38 is blue; the time-out is a cross, not a point.
    const ChartBand& first = shown.bands[0];
    QCOMPARE(first.points.size(), size_t{3});
    QVERIFY(first.points[0].newBest && first.points[1].newBest && !first.points[2].newBest);
    QCOMPARE(first.scale, 50);
    QCOMPARE(QString::fromStdString(first.statistics[2]),
             QStringLiteral("　　順位　　　　   2●位"));
    QCOMPARE(first.timeOuts.size(), size_t{1});
    auto* surface = Control<ChartSurface>(panel, "chartSurface");
    int timeOuts = 0;
    CheckPainted(surface, &timeOuts);
    QCOMPARE(timeOuts, 1);
    // A screen reader reads the statistics of the picture.
    QVERIFY(surface->accessibleDescription().contains(QStringLiteral("回数　　　　　　　  3回")));
    Snap(hub, QStringLiteral("chart_three_levels"));

    // A fourth level clears the picture: only its band is left, at the top.
    levels->item(3)->setSelected(true);
    QCOMPARE(panel->shownChart().pages, 2);
    QCOMPARE(surface->shownPage(), 1);
    CheckPainted(surface);
    const QImage image = surface->grab().toImage();
    const QRectF area(QPointF(0, 0), QSizeF(surface->size()));
    const auto& gone = panel->shownChart().bands[0].points[0];
    QVERIFY(!Near(image.pixelColor(numora::ChartPagePoint(panel->shownChart().bands[0], gone.x,
                                                          gone.y, false, area)
                                       .toPoint()),
                  QColor(255, 0, 0)));

    // "戻る" hides the panel; a view button hides it and the "グラフ" button.
    Control<QPushButton>(panel, "chartBackButton")->click();
    QVERIFY(!panel->isVisible());
    chartButton->click();
    QVERIFY(panel->isVisible());
    Control<QRadioButton>(hub, "viewButton", numora::HubViewKind::kTime)->click();
    QVERIFY(!panel->isVisible());
    QVERIFY(!chartButton->isVisible());
  }

  void otherPupilsAndPrintingForTeachers() {
    DrillEnv& env = *env_;
    env.state.session.pupilName = "山田先生";
    HubWindow* hub = Show(env);
    auto* panel = OpenChart(hub);
    auto* print = Control<QPushButton>(panel, "printButton");
    QVERIFY(print->isVisible());

    // The roster list: grade, name and number of every listed pupil.
    Control<QPushButton>(panel, "otherPupilsButton")->click();
    auto* roster = Control<QListWidget>(panel, "rosterList");
    QVERIFY(roster->isVisible());
    QVERIFY(!Control<QPushButton>(panel, "otherPupilsButton")->isVisible());
    QCOMPARE(roster->count(), 5);
    QVERIFY(Shown(roster).contains(QStringLiteral("小１ /  青木　一郎/1")));
    // Choosing pupil 1 charts that pupil; the rank marks keep the hub's pupil as "●".
    for (int k = 0; k < roster->count(); ++k) {
      if (roster->item(k)->text().endsWith(QStringLiteral("/1"))) {
        roster->item(k)->setSelected(true);
      }
    }
    QCOMPARE(panel->chartPupil(), 1);
    QCOMPARE(panel->shownChart().pupilName, std::string("青木　一郎"));
    QCOMPARE(QString::fromStdString(panel->shownChart().bands[0].statistics[2]),
             QStringLiteral("　　順位　　　　   1①位"));
    CheckPainted(Control<ChartSurface>(panel, "chartSurface"));

    // "印刷" on four levels: the same display list on paper, the fourth level on a second page.
    Control<QListWidget>(panel, "levelList")->item(3)->setSelected(true);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("chart.pdf"));
    auto dialogs = std::make_unique<FakeOutputDialogs>();
    FakeOutputDialogs* fake = dialogs.get();
    fake->printerFiles = {pdf};
    panel->setDialogs(std::move(dialogs));
    print->click();
    QCOMPARE(fake->printerAsked, 1);
    QCOMPARE(panel->printedCharts().size(), size_t{1});
    const Chart& printed = panel->printedCharts()[0];
    QCOMPARE(printed.pupil, 1);
    // Pupil 1 ran level 1 only: the other three levels are left out of the printed page.
    QCOMPARE(printed.pages, 1);
    QCOMPARE(printed.bands.size(), size_t{1});
    QCOMPARE(printed.pageMarks.size(), size_t{1});
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(bytes.count(QByteArrayLiteral("/Type /Page\n")) +
                 bytes.count(QByteArrayLiteral("/Type /Page ")) +
                 bytes.count(QByteArrayLiteral("/Type /Page\r")),
             1);
    const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
      QDir().mkpath(dir);
      QFile::remove(dir + QStringLiteral("/chart_printed.pdf"));
      QFile::copy(pdf, dir + QStringLiteral("/chart_printed.pdf"));
    }

    // A cancelled choice prints nothing.
    print->click();
    QCOMPARE(fake->printerAsked, 2);

    // Without a printer the charts go to a PDF file, never over the results file: the refusal is
    // told and the dialog opens again.
    const std::string results = numora::ResultsFilePath(env.state.installation);
    std::string before;
    QVERIFY(numora::ReadWholeFile(results, before));
    env.host.messages.clear();
    fake->printerPresent = false;
    fake->saveFiles = {QString::fromStdString(results)};
    print->click();
    QCOMPARE(fake->saveTitles.size(), 2);
    QCOMPARE(fake->saveTitles[0], QStringLiteral("グラフを保存するPDFファイル"));
    // The file offered says what and whom, and the day from the program's clock.
    QCOMPARE(
        QFileInfo(fake->suggestedFiles[0]).fileName(),
        QString::fromStdString(numora::ChartPdfName(env.state.roster, {1}, env.clock.Today())));
    QVERIFY(
        QFileInfo(fake->suggestedFiles[0]).fileName().startsWith(QStringLiteral("個人タイム_")));
    QCOMPARE(env.host.messages.size(), size_t{1});
    QVERIFY(env.host.messages[0].find("グラフを保存するPDFファイル|書き出し先「") == 0);
    QVERIFY(env.host.messages[0].find("成績ファイル「成績累積データ.dat」です。") !=
            std::string::npos);
    std::string after;
    QVERIFY(numora::ReadWholeFile(results, after));
    QVERIFY(after == before);
    QCOMPARE(panel->printedCharts().size(), size_t{1});
  }

  void aClickOnTheRosterChoosesThatPupilAloneAndPrintingTakesTheChosen() {
    DrillEnv& env = *env_;
    env.state.session.pupilName = "山田先生";
    HubWindow* hub = Show(env);
    auto* panel = OpenChart(hub);
    Control<QPushButton>(panel, "otherPupilsButton")->click();
    auto* roster = Control<QListWidget>(panel, "rosterList");
    QVERIFY(roster->count() >= 3);
    auto click = [&](int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
      const QRect r = roster->visualItemRect(roster->item(row));
      QTest::mouseClick(roster->viewport(), Qt::LeftButton, mods, r.center());
    };
    auto pupilOf = [&](int row) { return PupilOfLine(roster, row); };
    // One pupil after another: each click shows the pupil clicked, alone.
    for (int row : {0, 2, 1}) {
      click(row);
      QCOMPARE(roster->selectedItems().size(), 1);
      QCOMPARE(panel->chartPupil(), pupilOf(row));
      QCOMPARE(panel->shownChart().pupil, pupilOf(row));
    }
    // Ctrl adds a pupil: the screen shows the one just clicked, the printer gets both.
    click(2, Qt::ControlModifier);
    QCOMPARE(roster->selectedItems().size(), 2);
    QCOMPARE(panel->shownChart().pupil, pupilOf(2));
    auto dialogs = std::make_unique<FakeOutputDialogs>();
    dialogs->printerFiles = {QDir::temp().filePath(QStringLiteral("numora_roster_print.pdf"))};
    panel->setDialogs(std::move(dialogs));
    Control<QPushButton>(panel, "printButton")->click();
    QCOMPARE(panel->printedCharts().size(), size_t{2});
    QCOMPARE(panel->printedCharts()[0].pupil, pupilOf(1));
    QCOMPARE(panel->printedCharts()[1].pupil, pupilOf(2));
    // Shift takes the range from the last click.
    click(0);
    click(2, Qt::ShiftModifier);
    QCOMPARE(roster->selectedItems().size(), 3);
    QFile::remove(QDir::temp().filePath(QStringLiteral("numora_roster_print.pdf")));
  }

  // "学年の全員を印刷": every pupil the grade filter passes, in roster order (not the list's), the
  // teachers left out, in one PDF with a page each; a filter that passes nobody prints nothing
  // and says why.
  void classPrintGivesOnePdfWithAPagePerPupil() {
    DrillEnv& env = *env_;
    env.state.session.pupilName = "山田先生";
    // The roster lists the pupils backwards, a teacher among them.
    env.state.roster.count = 6;
    const int order[] = {0, 5, 4, 6, 3, 2, 1};
    for (int k = 1; k <= 6; ++k) {
      env.state.roster.order[static_cast<size_t>(k)] = order[k];
    }
    env.state.roster.names[6] = numora::RosterText("田中先生");
    HubWindow* hub = Show(env);
    auto* panel = OpenChart(hub);
    auto* classPrint = Control<QPushButton>(panel, "classPrintButton");
    QVERIFY(classPrint->isVisible());
    auto* roster = Control<QListWidget>(panel, "rosterList");
    const std::vector<int> listed = {5, 4, 3, 2, 1};
    QCOMPARE(PupilOfLine(roster, 0), 1);  // the list shows them by grade
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("class.pdf"));
    auto dialogs = std::make_unique<FakeOutputDialogs>();
    FakeOutputDialogs* fake = dialogs.get();
    fake->printerFiles = {pdf, pdf};
    panel->setDialogs(std::move(dialogs));

    panel->setListOptions(numora::kAllGrades, 1);
    classPrint->click();
    QCOMPARE(fake->printerAsked, 1);
    std::vector<int> printed;
    int pages = 0;
    for (const Chart& chart : panel->printedCharts()) {
      printed.push_back(chart.pupil);
      pages += chart.pages;
    }
    QCOMPARE(printed, listed);
    QCOMPARE(pages, static_cast<int>(listed.size()));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.count(QByteArrayLiteral("/Type /Page\n")) +
                 bytes.count(QByteArrayLiteral("/Type /Page ")) +
                 bytes.count(QByteArrayLiteral("/Type /Page\r")),
             static_cast<qsizetype>(listed.size()));
    const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
      QFile::remove(dir + QStringLiteral("/chart_class_printed.pdf"));
      QFile::copy(pdf, dir + QStringLiteral("/chart_class_printed.pdf"));
    }

    // A grade with nobody on the roster: no print dialog, a message instead.
    panel->setListOptions("高３", 1);
    const size_t messages = env.host.messages.size();
    classPrint->click();
    QCOMPARE(fake->printerAsked, 1);
    QCOMPARE(env.host.messages.size(), messages + 1);
    QVERIFY(env.host.messages.back().find("学年を選び直して") != std::string::npos);
  }

  // The chart of the demo pupil with the most runs, as a teacher sees it at 1024 × 768 and
  // 1920 × 1080 and prints it (only when asked for).
  void demoChartOnScreenAndPaper() {
    const QString folder = qEnvironmentVariable("NUMORA_DEMO_PROGRAM");
    const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
    if (folder.isEmpty() || dir.isEmpty()) {
      QSKIP("NUMORA_DEMO_PROGRAM and NUMORA_SCREENSHOT_DIR not set");
    }
    DrillEnv& env = *env_;
    numora::SystemClock clock;
    env.clock.SetNow(clock.Now());
    auto& s = env.state;
    std::string error;
    error = numora::testing::FailureText(numora::SetUpPathsAndSettings(s, folder.toStdString()));
    QVERIFY2(error.empty(), error.c_str());
    numora::ReadRoster(s.installation, s.roster, env.clock.Today());
    constexpr int kTeacher = 901;  // 山田先生 of the demo roster
    s.session.currentPupil = kTeacher;
    s.session.pupilName = s.roster.names[kTeacher];
    numora::SetUpCatalogue(s.catalogue);
    numora::SetSeasonColour(s.installation, env.clock.Today());
    numora::ChartScope scope;
    scope.now = env.clock.Now();
    scope.everyPupil = true;
    scope.levels = {1};
    const numora::ChartReading reading =
        numora::ReadChartRecords(s.installation, s.stats, env.services, scope);
    int busiest = 0;
    for (int pupil = 1; pupil <= 5000; ++pupil) {
      if (busiest == 0 ||
          reading.records.RunsOf(pupil).size() > reading.records.RunsOf(busiest).size()) {
        busiest = pupil;
      }
    }
    HubWindow* hub = Show(env);
    auto* panel = OpenChart(hub);
    Control<QPushButton>(panel, "otherPupilsButton")->click();
    auto* roster = Control<QListWidget>(panel, "rosterList");
    for (int k = 0; k < roster->count(); ++k) {
      if (PupilOfLine(roster, k) == busiest) {
        roster->setCurrentRow(k);
      }
    }
    QCOMPARE(panel->chartPupil(), busiest);
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
      hub->resize(size);
      QCoreApplication::processEvents();
      Snap(hub, QStringLiteral("demo_chart_%1x%2").arg(size.width()).arg(size.height()));
    }
    const QString pdf = dir + QStringLiteral("/demo_chart_printed.pdf");
    QFile::remove(pdf);
    auto dialogs = std::make_unique<FakeOutputDialogs>();
    dialogs->printerFiles = {pdf};
    panel->setDialogs(std::move(dialogs));
    Control<QPushButton>(panel, "printButton")->click();
    QVERIFY(QFile::exists(pdf));
  }

  void pupilsDoNotPrint() {
    DrillEnv& env = *env_;
    HubWindow* hub = Show(env);
    auto* panel = OpenChart(hub);
    auto dialogs = std::make_unique<FakeOutputDialogs>();
    FakeOutputDialogs* fake = dialogs.get();
    panel->setDialogs(std::move(dialogs));
    panel->chartSelected(true);
    QCOMPARE(fake->printerAsked, 0);
  }

  // The level list and a list of lines on cells, under the classic Windows style where Qt has
  // it: selected lines are solid highlight with white text although the window has no focus, and
  // every line is as tall as the font, so the four levels show whole in their box.
  void selectedLinesAreSolidHighlightWithoutTheFocus() {
    const QString key = QStyleFactory::keys().contains(QStringLiteral("Windows"))
                            ? QStringLiteral("Windows")
                            : QStringLiteral("Fusion");
    std::unique_ptr<QStyle> style(QStyleFactory::create(key));
    QVERIFY(style != nullptr);
    HubWindow* hub = Show(*env_);
    auto* panel = OpenChart(hub);
    auto* levels = Control<QListWidget>(panel, "levelList");
    levels->setStyle(style.get());
    const auto restoreStyle = qScopeGuard([levels] { levels->setStyle(nullptr); });
    levels->setPalette(DesktopListPalette(levels->palette()));
    QCOMPARE(levels->count(), 4);
    for (int row = 0; row < levels->count(); ++row) {
      CheckSelectedLineIsSolid(levels, levels->model()->index(row, 0));
      if (QTest::currentTestFailed()) {
        return;
      }
    }
    QApplication::processEvents();
    const int lineHeight = static_cast<int>(std::ceil(QFontMetricsF(levels->font()).height()));
    for (int row = 0; row < levels->count(); ++row) {
      const QRect line = levels->visualItemRect(levels->item(row));
      QCOMPARE(line.height(), lineHeight);
      QVERIFY(line.bottom() < levels->viewport()->height());
    }

    QListWidget cells;
    cells.setStyle(style.get());
    numora::ShowLinesOnCells(&cells);
    cells.setPalette(DesktopListPalette(cells.palette()));
    cells.addItem(QStringLiteral("中3 前田\u3000こうき  1回/  29回"));
    cells.resize(400, 100);
    CheckSelectedLineIsSolid(&cells, cells.model()->index(0, 0));
  }

 private:
  std::unique_ptr<DrillEnv> env_;
};

QTEST_MAIN(ChartPanelTest)
#include "chart_panel_test.moc"
