// The class overview 「学級の様子」 over a term made up here: the table shows the core's lines and
// sorts by its columns, a double-click or Enter opens that pupil's chart, the privacy switch writes
// the program's settings file and the pupils' name list and hub then keep others' figures to
// themselves, the sheets print one page per chosen pupil, and the CSV files are the core's. The
// gate's third button opens the screen. With NUMORA_SCREENSHOT_DIR set the screen, the chart and
// the printed PDFs are saved there.

#include "ui/report/class_overview_window.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/app/app_steps.h"
#include "core/hub/chart_model.h"
#include "core/installation/program_settings.h"
#include "core/platform/cp932.h"
#include "core/records/sentinels.h"
#include "core/report/class_report.h"
#include "core/report/overview_table.h"
#include "core/roster/class_file.h"
#include "drill_test_env.h"
#include "fake_output_dialogs.h"
#include "support/hub_env.h"
#include "ui/common/page_painter.h"
#include "ui/hub/hub_window.h"
#include "ui/report/overview_chart_panel.h"
#include "ui/report/overview_table_model.h"
#include "ui_test_support.h"

using numora::ClassOverviewWindow;
using numora::ClassReport;
using numora::HubWindow;
using numora::OverviewChartPanel;
using numora::OverviewTableModel;
using numora::testing::Control;
using numora::testing::DrillEnv;
using numora::testing::FakeOutputDialogs;
using numora::testing::RosterFile;
using numora::testing::Runs;
using numora::testing::Snap;

namespace {

constexpr int kTeacher = 6;
constexpr int kTimeOut = numora::kTimeOutSeconds;

// Pupils 1..5 of grades 1..5 and a teacher; the term: pupil 1 stuck on level 1, pupil 2 improving,
// pupil 3 with time-outs, pupil 4 never practised, pupil 5 through every level, one long ago.
void MakeTerm(DrillEnv& env) {
  numora::testing::AddRoster(env, RosterFile::kWritten);
  env.state.roster.count = 6;
  env.state.roster.order[kTeacher] = kTeacher;
  env.state.roster.names[kTeacher] = numora::RosterText("田中先生");
  env.state.roster.birthYears[kTeacher] = 1980;
  std::ofstream(env.state.installation.dataFolder + numora::kRosterFileName,
                std::ios::binary | std::ios::app)
      << numora::Utf8ToCp932("6,1980,0,0,\"田中先生\",0,\"\",\"\"\r\n");
  Runs(env, 1, 1, 8, {80, 85, 90, 95, 99, 70});
  Runs(env, 1, 1, 9, {88, 86, 84, 82, kTimeOut, 81});
  Runs(env, 2, 1, 1, {50, 48});
  Runs(env, 2, 1, 10, {45, 41});
  Runs(env, DrillEnv::kPupil, 1, 11, {30, kTimeOut, 29});
  Runs(env, DrillEnv::kPupil, 2, 12, {kTimeOut, 44});
  for (int level = 1; level <= 4; ++level) {
    Runs(env, 5, level, 2 + level, {20, 19, 18, 17});
  }
  Runs(env, 5, 4, 12, {kTimeOut, 16});
  Runs(env, kTeacher, 1, 12, {25});
  env.clock.Set(2026, 12, 13, 10, 0, 0);
  QVERIFY(numora::RebuildStatistics(env.state, env.services).ok());
}

// The overview opened as ShowClassOverview does, with dialogs the test answers; the reading done.
struct Opened {
  ClassOverviewWindow* window;
  FakeOutputDialogs* dialogs;
};
Opened Open(DrillEnv& env) {
  auto dialogs = std::make_unique<FakeOutputDialogs>();
  FakeOutputDialogs* fake = dialogs.get();
  auto* window = new ClassOverviewWindow(env.ctx, std::move(dialogs));
  env.ctx.classOverview = window;
  window->resize(1024, 768);
  window->show();
  window->load();
  return {window, fake};
}

// Lets the queued steps of a reading or a print run until the window is idle again.
bool Settle(const ClassOverviewWindow* window) {
  for (int i = 0; i < 10000 && window->working(); ++i) {
    QCoreApplication::processEvents();
  }
  return !window->working();
}

QTableView* Table(const ClassOverviewWindow* w) {
  return Control<QTableView>(w, "overviewTable");
}

// The table's rows as shown.
std::vector<std::array<std::string, 11>> ShownRows(const ClassOverviewWindow* w) {
  const QAbstractItemModel* model = Table(w)->model();
  std::vector<std::array<std::string, 11>> rows;
  for (int r = 0; r < model->rowCount(); ++r) {
    std::array<std::string, 11> row;
    for (int c = 0; c < 11; ++c) {
      row[static_cast<size_t>(c)] = model->index(r, c).data().toString().toStdString();
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::array<std::string, 11>> CoreRows(const ClassReport& report,
                                                  const std::vector<size_t>& order) {
  std::vector<std::array<std::string, 11>> rows;
  for (size_t i : order) {
    rows.push_back(report.lines[i].Cells());
  }
  return rows;
}

int RowOf(const ClassOverviewWindow* w, int pupil) {
  const QAbstractItemModel* model = Table(w)->model();
  for (int r = 0; r < model->rowCount(); ++r) {
    if (model->index(r, 0).data(OverviewTableModel::kPupilRole).toInt() == pupil) {
      return r;
    }
  }
  return -1;
}

void ClickHeading(const ClassOverviewWindow* w, int column) {
  QHeaderView* header = Table(w)->horizontalHeader();
  const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// The pages of a PDF file that Qt wrote: its page objects.
int PdfPages(const QString& file) {
  QFile pdf(file);
  if (!pdf.open(QIODevice::ReadOnly)) {
    return -1;
  }
  const QString text = QString::fromLatin1(pdf.readAll());
  int pages = 0;
  auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")).globalMatch(text);
  while (it.hasNext()) {
    it.next();
    ++pages;
  }
  return pages;
}

}  // namespace

class ClassOverviewWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    env_ = std::make_unique<DrillEnv>();
    MakeTerm(*env_);
  }
  void cleanup() {
    delete env_->ctx.classOverview.data();
    env_.reset();
    DrillEnv::FlushDeletes();
  }

  // The table holds the core's lines for the seven days ending today, every pupil but the
  // teacher, in roster order; each heading sorts by its column as the core orders the lines.
  void showsTheCoresLinesAndSortsByEveryColumn() {
    DrillEnv& env = *env_;
    const auto [w, dialogs] = Open(env);
    QVERIFY(Settle(w));
    const numora::Result<ClassReport> core = numora::ReadClassReport(
        env.state.installation, env.state.catalogue, env.state.roster, env.services,
        {"全学年",
         numora::DefaultReportPeriod(env.clock.Now()),
         false,
         {},
         {},
         numora::PupilOrder::kRoster});
    QVERIFY(core.ok());
    const ClassReport& report = core.value();
    QCOMPARE(report.lines.size(), size_t{5});
    QVERIFY(ShownRows(w) == CoreRows(report, numora::SortOverview(report.lines, {})));
    QCOMPARE(RowOf(w, kTeacher), -1);
    QCOMPARE(Control<QLabel>(w, "captionLine")->text(),
             QStringLiteral("2026-12-07〜2026-12-13　全学年　5人"));
    // The marks the term was made for.
    QCOMPARE(ShownRows(w)[0][10], std::string("つまずき・のびた"));
    QCOMPARE(ShownRows(w)[0][2], std::string("小１"));
    QCOMPARE(ShownRows(w)[4][8], std::string("ゴール"));
    QCOMPARE(ShownRows(w)[3][10], std::string("練習なし"));
    Snap(w, "class-overview");
    if (!qEnvironmentVariableIsEmpty("NUMORA_SCREENSHOT_DIR")) {
      w->resize(1920, 1080);
      Snap(w, "class-overview-1080");
      w->resize(1024, 768);
    }
    for (int column = 0; column < numora::kOverviewColumns; ++column) {
      ClickHeading(w, column);
      QVERIFY2(
          ShownRows(w) == CoreRows(report, numora::SortOverview(report.lines, {column, false})),
          qPrintable(QString::number(column)));
      QCOMPARE(Table(w)->horizontalHeader()->sortIndicatorSection(), column);
      ClickHeading(w, column);
      QVERIFY2(ShownRows(w) == CoreRows(report, numora::SortOverview(report.lines, {column, true})),
               qPrintable(QString::number(column)));
      ClickHeading(w, column);
      QVERIFY(ShownRows(w) == CoreRows(report, numora::SortOverview(report.lines, {})));
    }
    // The grade filter reads anew: 小１ is pupil 1 alone.
    Control<QComboBox>(w, "gradeFilterBox")->setCurrentText(QStringLiteral("小１"));
    QVERIFY(Settle(w));
    QCOMPARE(Table(w)->model()->rowCount(), 1);
    QCOMPARE(RowOf(w, 1), 0);
  }

  // A double-click on a line, or Enter on it, charts that pupil over the table; "戻る" returns.
  void aLineOpensThatPupilsChart() {
    DrillEnv& env = *env_;
    const auto [w, dialogs] = Open(env);
    QVERIFY(Settle(w));
    auto* panel = Control<OverviewChartPanel>(w, "chartPanel");
    QVERIFY(panel->isHidden());
    QTableView* table = Table(w);
    const QModelIndex two = table->model()->index(RowOf(w, 2), 1);
    const QRect cell = table->visualRect(two);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(!panel->isHidden());
    QCOMPARE(panel->pupil(), 2);
    QCOMPARE(panel->shownChart().pupil, 2);
    QVERIFY(!panel->shownChart().bands.empty());
    Control<QPushButton>(panel, "chartBackButton")->click();
    QVERIFY(panel->isHidden());
    // Enter charts the line's pupil on the levels run: pupil 3 ran level 2 without clearing
    // level 1; pupil 5 is at the goal (the highest three levels, the time-out drawn on level 4).
    const auto levelsOpenedFor = [&](int pupil) {
      table->setFocus();
      table->setCurrentIndex(table->model()->index(RowOf(w, pupil), 0));
      QTest::keyClick(table, Qt::Key_Return);
      std::vector<int> levels;
      for (const numora::ChartBand& band : panel->shownChart().bands) {
        levels.push_back(band.level);
      }
      return std::pair{panel->pupil(), levels};
    };
    QCOMPARE(levelsOpenedFor(DrillEnv::kPupil),
             std::pair(DrillEnv::kPupil, std::vector<int>{1, 2}));
    Control<QPushButton>(panel, "chartBackButton")->click();
    QCOMPARE(levelsOpenedFor(5), std::pair(5, std::vector<int>{2, 3, 4}));
    QCOMPARE(panel->shownChart().bands.back().timeOuts.size(), size_t{1});
    // The legend explains the cross and the marks after a rank.
    const QString legend = Control<QLabel>(panel, "chartLegend")->text();
    QVERIFY(legend.contains(QStringLiteral("時間切れ")));
    QVERIFY(legend.contains(QStringLiteral("①〜⑥＝小学１〜６年")));
    Snap(w, "class-overview-chart");
  }

  // The switch writes the program's settings file; the pupils' name list and hub then show no one
  // else's figures, and switching it off shows them again.
  void thePrivacySwitchHidesOthersFromThePupils() {
    DrillEnv& env = *env_;
    const auto [w, dialogs] = Open(env);
    QVERIFY(Settle(w));
    auto* box = Control<QCheckBox>(w, "privacyBox");
    QVERIFY(!box->isChecked());
    auto othersFigures = [&env] {
      // Pupil 1's line in the name list's times view, as pupil 3 would see it.
      const numora::NameList list = numora::BuildNameList(env.state, env.services, 1, "全学年");
      for (const numora::NameListRow& line : list) {
        if (line.pupil == 1) {
          // The figures stand after the "/" (the grade label before the name has a digit too).
          const QString text = QString::fromStdString(line.text);
          return text.mid(text.lastIndexOf(QLatin1Char('/')))
              .contains(QRegularExpression(QStringLiteral("[0-9]")));
        }
      }
      return false;
    };
    QVERIFY(othersFigures());
    box->click();
    QVERIFY(env.state.installation.hideOthersResults);
    const numora::Result<numora::SettingsFile> written =
        numora::ReadProgramSettings(env.state.installation);
    QVERIFY(written.ok());
    QVERIFY(written.value().Flag(numora::kHideOthersResultsKey));
    QVERIFY(!othersFigures());
    // Pupil 3's hub: the rankings hold pupil 3's own line only.
    env.state.session.pupilName = "山田　花子";
    HubWindow* hub = numora::testing::Show(env);
    const QStringList lines = numora::testing::Shown(Control<QListWidget>(hub, "scoreList", 1));
    QVERIFY(!lines.isEmpty());
    for (const QString& line : lines) {
      QVERIFY2(line.contains(QStringLiteral("山田")), qPrintable(line));
    }
    delete hub;
    box->click();
    QVERIFY(!env.state.installation.hideOthersResults);
    QVERIFY(!numora::ReadProgramSettings(env.state.installation)
                 .value()
                 .Flag(numora::kHideOthersResultsKey));
    QVERIFY(othersFigures());
  }

  // "個人票を印刷": one A4 page per chosen pupil, or per listed pupil when none is chosen.
  void sheetsPrintOnePagePerChosenPupil() {
    DrillEnv& env = *env_;
    const auto [w, dialogs] = Open(env);
    QVERIFY(Settle(w));
    QTemporaryDir out;
    const QString two = out.filePath(QStringLiteral("two.pdf"));
    const QString all = out.filePath(QStringLiteral("all.pdf"));
    dialogs->printerFiles << two << all;
    QTableView* table = Table(w);
    table->selectRow(RowOf(w, 5));
    table->selectionModel()->select(table->model()->index(RowOf(w, 4), 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Control<QCheckBox>(w, "ranksBox")->setChecked(true);
    Control<QPushButton>(w, "sheetsButton")->click();
    QVERIFY(Settle(w));
    QCOMPARE(PdfPages(two), 2);
    table->clearSelection();
    Control<QPushButton>(w, "sheetsButton")->click();
    QVERIFY(Settle(w));
    QCOMPARE(PdfPages(all), 5);
    QVERIFY(Control<QLabel>(w, "statusLine")->text().contains(QStringLiteral("5 人の個人票")));
    const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
      QFile::copy(two, dir + QStringLiteral("/sheets-two.pdf"));
      QFile::copy(all, dir + QStringLiteral("/sheets-all.pdf"));
    }
  }

  // The two CSV files are the core's, written where the teacher chose; the overview prints too.
  void csvFilesAndTheOverviewPrintAreTheCores() {
    DrillEnv& env = *env_;
    const auto [w, dialogs] = Open(env);
    QVERIFY(Settle(w));
    QTemporaryDir out;
    dialogs->saveFiles << out.filePath(QStringLiteral("overview.csv"))
                       << out.filePath(QStringLiteral("summary.csv"));
    Control<QPushButton>(w, "overviewCsvButton")->click();
    Control<QPushButton>(w, "summaryCsvButton")->click();
    auto read = [](const QString& file) {
      QFile f(file);
      return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    };
    QCOMPARE(read(out.filePath(QStringLiteral("overview.csv"))),
             numora::OverviewCsv(w->table().Report()));
    QCOMPARE(read(out.filePath(QStringLiteral("summary.csv"))),
             numora::SummaryCsv(w->table().Report()));
    QVERIFY(dialogs->suggestedFiles.first().endsWith(
        QStringLiteral("学級の様子_全学年_2026-12-07〜2026-12-13.csv")));
    const QString pages = out.filePath(QStringLiteral("overview.pdf"));
    dialogs->printerFiles << pages;
    Control<QPushButton>(w, "overviewPrintButton")->click();
    QVERIFY(Settle(w));
    QCOMPARE(PdfPages(pages), 1);
    const QString dir = qEnvironmentVariable("NUMORA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
      QFile::copy(pages, dir + QStringLiteral("/overview-pages.pdf"));
    }
  }

  // The one painter of the printed pages puts each item of the page model where the page says,
  // in its colour; a portrait page on a landscape sheet is scaled to fit its height.
  void thePagePainterPutsEachItemWhereThePageSays() {
    numora::Page page;
    numora::PageRect fill;
    fill.x = 100;
    fill.y = 100;
    fill.width = 50;
    fill.height = 50;
    fill.lineWidth = 0;
    fill.fill = 0x0000FF;  // red
    page.rects.push_back(fill);
    numora::PageDot dot;
    dot.x = 300;
    dot.y = 300;
    dot.diameter = 10;
    dot.colour = 0xFF0000;  // blue
    page.dots.push_back(dot);
    numora::PageCross cross;
    cross.x = 400;
    cross.y = 400;
    cross.size = 12;
    cross.width = 3;
    cross.colour = numora::kChartTimeOutColour;
    page.crosses.push_back(cross);
    numora::PageText right;
    right.x = 500;
    right.y = 600;
    right.size = 20;
    right.text = "１２３";
    right.align = numora::TextAlign::kRight;
    page.texts.push_back(right);
    QImage image(QSize(596, 842), QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRectF area(QPointF(0, 0), QSizeF(image.size()));
    {
      QPainter painter(&image);
      numora::PaintPage(painter, page, area);
    }
    auto at = [&](double x, double y) {
      return image.pixelColor(numora::PagePoint(page, area, x, y).toPoint());
    };
    QCOMPARE(at(125, 125), QColor(255, 0, 0));
    QCOMPARE(at(300, 300), QColor(0, 0, 255));
    QCOMPARE(at(400, 400), numora::QColourFromBgr(numora::kChartTimeOutColour));
    // The right-aligned text's ink lies left of its x, within the three characters' width.
    int inkLeft = 600;
    int inkRight = 0;
    for (int y = 600; y < 620; ++y) {
      for (int x = 400; x < 560; ++x) {
        if (image.pixelColor(x, y).lightness() < 128) {
          inkLeft = std::min(inkLeft, x);
          inkRight = std::max(inkRight, x);
        }
      }
    }
    QVERIFY2(inkRight <= 500 && inkLeft >= 440,
             qPrintable(QStringLiteral("%1..%2").arg(inkLeft).arg(inkRight)));
    // On a landscape sheet the portrait page keeps its shape and fits the height.
    const QRectF wide(QPointF(0, 0), QSizeF(842, 596));
    const QPointF corner = numora::PagePoint(page, wide, page.width, page.height);
    QVERIFY(corner.y() <= 596.5 && corner.x() < 430);
  }

  // The class box shows the classes of the class data; a class and the order by attendance number
  // choose and order the lines.
  void theClassAndTheOrderChooseTheLines() {
    DrillEnv& env = *env_;
    const struct {
      int pupil;
      const char* classText;
      int attendance;
    } classes[] = {{1, "1", 3}, {2, "2", 1}, {3, "1", 2}, {4, "2", 2}, {5, "1", 1}};
    numora::ClassData data;
    for (const auto& c : classes) {
      data.pupils[static_cast<size_t>(c.pupil)].classText = c.classText;
      data.pupils[static_cast<size_t>(c.pupil)].attendance = c.attendance;
    }
    // The window reads the roster, and with it the class file, anew.
    QVERIFY(numora::WriteClassFile(env.state.installation, data).ok());
    env.state.roster.classes = data.pupils;
    const auto [w, dialogs] = Open(env);
    QVERIFY(Settle(w));
    auto* classBox = Control<QComboBox>(w, "classFilterBox");
    QCOMPARE(classBox->count(), 3);
    QCOMPARE(classBox->itemText(1), QStringLiteral("1組"));
    Control<QComboBox>(w, "orderBox")->setCurrentIndex(1);  // 組・出席番号
    QVERIFY(Settle(w));
    classBox->setCurrentIndex(1);
    QVERIFY(Settle(w));
    QCOMPARE(Table(w)->model()->rowCount(), 3);
    QCOMPARE(RowOf(w, 5), 0);
    QCOMPARE(RowOf(w, 3), 1);
    QCOMPARE(RowOf(w, 1), 2);
    QVERIFY2(Control<QLabel>(w, "captionLine")->text().contains(QStringLiteral("全学年　1組　3人")),
             qPrintable(Control<QLabel>(w, "captionLine")->text()));
    Snap(w, "class-overview-class1");
  }

  // The gate's third button opens the overview in the hub's place.
  void theGateOpensTheOverview() {
    DrillEnv& env = *env_;
    env.state.session.currentPupil = kTeacher;
    env.state.session.pupilName = "田中先生";
    env.state.installation.dataChangePassword = numora::Value("pw");
    HubWindow* hub = numora::testing::Show(env);
    Control<QPushButton>(hub, "dataButton")->click();
    Control<QLineEdit>(hub, "passwordEntry")->setText(QStringLiteral("pw"));
    hub->resize(1024, 768);
    Snap(hub, "gate-panel");
    Control<QPushButton>(hub, "overviewButton")->click();
    QVERIFY(env.ctx.classOverview != nullptr);
    QVERIFY(env.ctx.hub == nullptr || env.ctx.hub->isHidden());
    auto* w = qobject_cast<ClassOverviewWindow*>(env.ctx.classOverview.data());
    QVERIFY(w != nullptr);
    QTRY_VERIFY(!w->table().Report().lines.empty() && !w->working());
    Control<QPushButton>(w, "backButton")->click();
    QVERIFY(env.ctx.classOverview == nullptr);
    QVERIFY(env.ctx.hub != nullptr);
  }

 private:
  std::unique_ptr<DrillEnv> env_;
};

QTEST_MAIN(ClassOverviewWindowTest)
#include "class_overview_window_test.moc"
