/*
 * Builds the hub's chart panel and decides what it charts. The constructor lays out the drawing
 * surface, the level and roster lists and the buttons, and connects them to chartSelected,
 * printClass and back. prepare fills both lists without firing their selection handlers;
 * openForCurrentPupil then picks the first levels and draws. Each drawing and print job reads the
 * results file through RetryLater, so its result arrives later in a callback, and drawing_ with
 * drawAgain_ keeps at most one screen reading pending. Printing happens only after
 * setTeacher(true) and a chosen print target.
 */
#include "ui/hub/chart_panel.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QListWidget>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <memory>
#include <utility>

#include "core/admin/output_names.h"
#include "core/hub/list_records.h"
#include "core/hub/score_lists.h"
#include "core/installation/level_catalogue.h"
#include "core/installation/table_sizes.h"
#include "core/records/results_store.h"
#include "core/report/class_report.h"
#include "core/roster/roster.h"
#include "ui/common/form_widget.h"
#include "ui/common/retry_later.h"

namespace numora {

namespace {

constexpr unsigned kPanelOrange = 0x0080FF;
constexpr unsigned kWhite = 0xFFFFFF;
constexpr int kDefaultLevels = 3;  // "グラフ" charts the first three levels

// The pupil a roster list line stands for, kept in the item.
int PupilOf(const QListWidgetItem* item) {
  // Items filled by prepare carry row.pupil; an item without that data yields 0 here, which the
  // callers drop through IsPupilNumber.
  return item->data(Qt::UserRole).toInt();
}

}  // namespace

// ---- Panel ----

ChartPanel::ChartPanel(FormWidget& form, AppContext& ctx)
    : QFrame(&form), form_(form), ctx_(ctx), state_(ctx.state), services_(ctx.services) {
  setObjectName(QStringLiteral("chartPanel"));
  SetBackColour(this, kPanelOrange);
  // The same spot drawOnScreen moves the panel back to before each drawing.
  form_.place(this, 120, 1740, 15120, 9660);

  surface_ = new ChartSurface(form_, state_.catalogue, this);
  form_.place(surface_, 60, 60, 12000, 9540);
  levelHead_ = new QLabel(QStringLiteral("ﾚﾍﾞﾙ"), surface_);
  levelHead_->setObjectName(QStringLiteral("levelHead"));
  levelHead_->setAlignment(Qt::AlignRight | Qt::AlignTop);
  form_.place(levelHead_, 10800, 60, 1140, 360);
  form_.setFontPoints(levelHead_, 11, true);

  auto button = [this](const char* role, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(role));
    return b;
  };
  levelList_ = new QListWidget(this);
  levelList_->setObjectName(QStringLiteral("levelList"));
  levelList_->setSelectionMode(QAbstractItemView::MultiSelection);
  form_.place(levelList_, 12180, 60, 2880, 1400);
  form_.setFontPoints(levelList_, 11);
  SetBackColour(levelList_, kWhite);
  ShowLinesAsListBox(levelList_);
  showButton_ = button("showButton", QStringLiteral("表示"));
  form_.place(showButton_, 12180, 1540, 1400, 560);
  form_.setFontPoints(showButton_, 11, true);
  printButton_ = button("printButton", QStringLiteral("印刷"));
  form_.place(printButton_, 13660, 1540, 1400, 560);
  form_.setFontPoints(printButton_, 11, true);
  // Hidden until setTeacher(true); printCharts checks teacher_ as well.
  printButton_->setVisible(false);
  otherPupilsButton_ = button("otherPupilsButton", QStringLiteral("他の人のデータを見る"));
  form_.place(otherPupilsButton_, 12180, 2200, 2880, 560);
  form_.setFontPoints(otherPupilsButton_, 9);
  rosterList_ = new QListWidget(this);
  rosterList_->setObjectName(QStringLiteral("rosterList"));
  // A click chooses that pupil alone; Ctrl and Shift add pupils, to print several at once.
  rosterList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  form_.place(rosterList_, 12180, 2200, 2880, 5960);
  form_.setFontPoints(rosterList_, 10);
  SetBackColour(rosterList_, kWhite);
  ShowLinesAsListBox(rosterList_);
  // The roster list covers the spot of otherPupilsButton_ (both at 12180, 2200), so
  // showOtherPupils swaps one for the other.
  rosterList_->setVisible(false);
  // One action for a whole class: every pupil the hub's grade filter passes, one PDF or print job.
  classPrintButton_ = button("classPrintButton", QStringLiteral("学年の全員を印刷"));
  classPrintButton_->setToolTip(
      QStringLiteral("表示している学年の全員のグラフを、一人１ページで印刷します"));
  form_.place(classPrintButton_, 12180, 8240, 2880, 560);
  form_.setFontPoints(classPrintButton_, 10, true);
  classPrintButton_->setVisible(false);
  backButton_ = button("chartBackButton", QStringLiteral("戻る"));
  form_.place(backButton_, 12180, 8900, 2880, 700);
  form_.setFontPoints(backButton_, 14, true);

  // Level changes made while the panel is hidden start no reading; the roster list's handler has
  // no such check.
  connect(levelList_, &QListWidget::itemSelectionChanged, this, [this] {
    if (isVisible()) {
      chartSelected(false);
    }
  });
  connect(rosterList_, &QListWidget::itemSelectionChanged, this, [this] { chartSelected(false); });
  connect(otherPupilsButton_, &QPushButton::clicked, this, [this] { showOtherPupils(); });
  connect(showButton_, &QPushButton::clicked, this, [this] { chartSelected(false); });
  connect(printButton_, &QPushButton::clicked, this, [this] { chartSelected(true); });
  connect(classPrintButton_, &QPushButton::clicked, this, [this] { printClass(); });
  connect(backButton_, &QPushButton::clicked, this, [this] { back(); });
  setVisible(false);
}

void ChartPanel::setListOptions(const std::string& filterText, int rankingKind) {
  filterText_ = filterText;
  // Any value other than kTodayRanking becomes kCumulativeRanking, so only two kinds reach the
  // requests.
  rankingKind_ = rankingKind == kTodayRanking ? kTodayRanking : kCumulativeRanking;
}

void ChartPanel::setTeacher(bool teacher) {
  teacher_ = teacher;
  printButton_->setVisible(teacher);
  classPrintButton_->setVisible(teacher);
}

std::vector<int> ChartPanel::classPupils() const {
  // The class as every report lists it: roster order, the grade filter's pupils, no teacher.
  return ReportPupils(state_.roster, filterText_);
}

void ChartPanel::printClass() {
  const std::vector<int> pupils = classPupils();
  // An empty class shows a notice naming the filter and opens no print dialog.
  if (pupils.empty()) {
    ctx_.windowHost.showMessage(
        "注意", "表示している学年（" + filterText_ +
                    "）には、名簿に載っている人がいません。学年を選び直してから印刷してください。");
    return;
  }
  printCharts(pupils);
}

void ChartPanel::setDialogs(std::unique_ptr<OutputDialogs> dialogs) {
  dialogs_ = std::move(dialogs);
}

const Chart& ChartPanel::shownChart() const {
  return surface_->chart();
}

void ChartPanel::prepare() {
  std::string notice;
  // ChartRosterLines fills notice; only a wholly empty list makes it worth showing here.
  const std::vector<ChartRosterRow> rows =
      ChartRosterLines(state_.installation, state_.roster, services_.clock.Today(), notice);
  // Entries left out of the roster were told at the selection screen; a roster that cannot be
  // read at all is told here, since the list of other pupils stays empty.
  if (rows.empty() && !notice.empty()) {
    ctx_.windowHost.showMessage("注意", notice);
  }
  {
    // Without the blockers, clearing and refilling would emit itemSelectionChanged and start a
    // chart reading for half-filled lists.
    const QSignalBlocker blockRoster(rosterList_);
    const QSignalBlocker blockLevels(levelList_);
    rosterList_->clear();
    for (const ChartRosterRow& row : rows) {
      auto* item = new QListWidgetItem(ToQt(row.text), rosterList_);
      item->setData(Qt::UserRole, row.pupil);
    }
    levelList_->clear();
    // The list stops at the first level that IsPlayedLevel rejects, so item i always stands for
    // level i + 1. If levels 1 and 2 are played and 3 is not, the list holds "1" and "2" even when
    // level 4 is played.
    for (int level = 1; level <= state_.catalogue.levelCount && IsPlayedLevel(level); ++level) {
      levelList_->addItem(QString::number(level));
    }
  }
  chartPupil_ = state_.session.currentPupil;
}

void ChartPanel::openForCurrentPupil() {
  chartPupil_ = state_.session.currentPupil;
  rosterList_->setVisible(false);
  otherPupilsButton_->setVisible(true);
  {
    const QSignalBlocker blockRoster(rosterList_);
    const QSignalBlocker blockLevels(levelList_);
    rosterList_->clearSelection();
    for (int i = 0; i < levelList_->count(); ++i) {
      // With fewer than kDefaultLevels items, all of them are selected.
      levelList_->item(i)->setSelected(i < kDefaultLevels);
    }
  }
  // The panel becomes visible only when this reading's callback runs.
  drawOnScreen();
}

void ChartPanel::showOtherPupils() {
  otherPupilsButton_->setVisible(false);
  rosterList_->setVisible(true);
}

void ChartPanel::back() {
  // Only hides the panel; the lists, their selections and the chart stay for the next opening.
  setVisible(false);
}

std::vector<int> ChartPanel::selectedLevels() const {
  std::vector<int> levels;
  for (int i = 0; i < levelList_->count(); ++i) {
    if (levelList_->item(i)->isSelected()) {
      // Relies on prepare's gap-free fill, where item i is level i + 1.
      levels.push_back(i + 1);
    }
  }
  return levels;
}

std::vector<int> ChartPanel::selectedPupils() const {
  std::vector<int> pupils;
  for (int i = 0; i < rosterList_->count(); ++i) {
    if (rosterList_->item(i)->isSelected()) {
      const int pupil = PupilOf(rosterList_->item(i));
      if (IsPupilNumber(pupil)) {
        pupils.push_back(pupil);
      }
    }
  }
  return pupils;
}

void ChartPanel::readPersonalRunLists(const std::string& filterText,
                                      std::function<void(const RunLists&)> then) {
  // The request is built at call time, so its clock reading and level selection are those of the
  // call, not of the moment a retried reading succeeds.
  const ChartRequest request = requestFor(state_.session.currentPupil, ChartTarget::kScreen);
  RetryLater(
      ctx_, form_, kReaderRetry,
      [this, request](Services& services) {
        return ReadChartRecords(state_.installation, state_.stats, services,
                                ChartScope::ForPupil(request));
      },
      [this, request, filterText, then = std::move(then)](const ChartReading& reading) {
        // A failed reading is told first; the lists are still built from whatever records came
        // back.
        tellReadFailure(reading);
        then(BuildPersonalRunLists(state_.catalogue, state_.roster, reading.records, request.now,
                                   request.pupil, filterText));
      });
}

void ChartPanel::tellReadFailure(const ChartReading& reading) {
  if (reading.failure) {
    ctx_.windowHost.showMessage("注意", reading.failure->message);
  }
}

ChartRequest ChartPanel::requestFor(int pupil, ChartTarget target) const {
  ChartRequest request;
  request.pupil = pupil;
  request.currentPupil = state_.session.currentPupil;
  request.levels = selectedLevels();
  request.filterText = filterText_;
  request.rankingKind = rankingKind_;
  request.now = services_.clock.Now();
  request.target = target;
  request.schoolName = state_.installation.schoolName;
  request.showRanks =
      !HidesOthersResults(state_.installation, state_.roster, state_.session.currentPupil);
  return request;
}

void ChartPanel::chartSelected(bool toPrinter) {
  std::vector<int> pupils = selectedPupils();
  if (pupils.empty()) {
    // With no roster selection, the last charted pupil is charted or printed.
    pupils.push_back(chartPupil_);
  }
  if (toPrinter) {
    // Printed in roster order, whatever order the list shows them in.
    const std::vector<int>& order = state_.roster.order;
    auto place = [&order, this](int pupil) {
      // Position k runs from 1 over the roster's pupils, bounded by order's size, so order[0] is
      // never matched.
      for (int k = 1; k <= state_.roster.count && k < static_cast<int>(order.size()); ++k) {
        if (order[static_cast<size_t>(k)] == pupil) {
          return k;
        }
      }
      // For example, with order [_, 7, 3] and count 2, pupils {9, 3, 7} get places kPupilSlots+9,
      // 2 and 1 and print as 7, 3, 9.
      return kPupilSlots + pupil;  // not on the roster list: after those who are
    };
    // Stable sort keeps list order among pupils with equal places.
    std::stable_sort(pupils.begin(), pupils.end(),
                     [&place](int a, int b) { return place(a) < place(b); });
    printCharts(pupils);
    return;
  }
  // The screen shows one pupil: the one just clicked when it is among the chosen, else the last.
  chartPupil_ = pupils.back();
  const QListWidgetItem* current = rosterList_->currentItem();
  if (current != nullptr && current->isSelected()) {
    const int pupil = PupilOf(current);
    if (IsPupilNumber(pupil)) {
      chartPupil_ = pupil;
    }
  }
  drawOnScreen();
}

void ChartPanel::drawOnScreen() {
  if (drawing_) {
    // Any number of requests made meanwhile collapse into one redraw, which uses the selection
    // current at that time.
    drawAgain_ = true;  // the choice made meanwhile is drawn once the pending drawing is done
    return;
  }
  form_.move(this, 120, 1740);
  // Built after the drawing_ check, so a deferred redraw reads the selection as it is when it
  // runs.
  const ChartRequest request = requestFor(chartPupil_, ChartTarget::kScreen);
  drawing_ = true;
  RetryLater(
      ctx_, form_, kReaderRetry,
      [this, request](Services& services) {
        return ReadChartRecords(state_.installation, state_.stats, services,
                                ChartScope::ForPupil(request));
      },
      [this, request](const ChartReading& reading) {
        // Cleared before the redraw below, which would otherwise only set drawAgain_ again.
        drawing_ = false;
        tellReadFailure(reading);
        surface_->showChart(
            BuildChart(state_.catalogue, state_.roster, state_.stats, reading.records, request));
        // Raised and shown only once the chart is in place, so the panel never opens on a stale
        // picture.
        raise();
        setVisible(true);
        // Resets the flag and redraws at most once per finished reading.
        if (std::exchange(drawAgain_, false)) {
          drawOnScreen();
        }
      });
}

void ChartPanel::printCharts(const std::vector<int>& pupils) {
  if (!teacher_) {
    // Non-teachers get neither a dialog nor a message.
    return;
  }
  // Kept until the records are read and the pages painted.
  const auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageOrientation(QPageLayout::Portrait);
  printer->setDocName(QStringLiteral("ヌモラ グラフ"));
  if (!dialogs_) {
    dialogs_ = std::make_unique<OutputDialogs>();
  }
  const PrintChoice choice{QStringLiteral("グラフの印刷"),
                           QStringLiteral("グラフを保存するPDFファイル"),
                           ToQt(ChartPdfName(state_.roster, pupils, services_.clock.Today()))};
  // A cancelled or failed choice ends the job before any reading.
  if (!ChoosePrintTarget(*dialogs_,
                         OutputContext{state_.installation, state_.sound, ctx_.windowHost},
                         *printer, choice, this)) {
    return;
  }
  // One reading and one ranking of each level serve every pupil of the print job. Paper shows
  // every level each pupil ran (the goal level too), whichever levels the screen shows.
  ChartRequest request = requestFor(chartPupil_, ChartTarget::kPaper);
  // The screen's level selection is replaced by every level in the gap-free run that prepare
  // lists.
  request.levels.clear();
  for (int level = 1; level <= state_.catalogue.levelCount && IsPlayedLevel(level); ++level) {
    request.levels.push_back(level);
  }
  RetryLater(
      ctx_, form_, kReaderRetry,
      [this, request](Services& services) {
        // ForAll reads every pupil's records at once, so one reading serves the whole job.
        return ReadChartRecords(state_.installation, state_.stats, services,
                                ChartScope::ForAll(request));
      },
      [this, request, pupils, printer](const ChartReading& reading) {
        tellReadFailure(reading);
        printRead(*printer, request, pupils, reading);
      });
}

void ChartPanel::printRead(QPrinter& printer, ChartRequest request, const std::vector<int>& pupils,
                           const ChartReading& reading) {
  // Rankings depend on the levels alone, so they are built once rather than per pupil.
  const ChartRankings rankings =
      BuildChartRankings(state_.roster, state_.stats, request.levels, request);
  // printed_ holds only this job's charts, which is what printedCharts returns.
  printed_.clear();
  for (int pupil : pupils) {
    // chartPupil_ is left as the last printed pupil, so a later "表示" with no roster selection
    // charts that pupil.
    chartPupil_ = pupil;
    request.pupil = pupil;
    printed_.push_back(
        BuildChart(state_.catalogue, state_.roster, reading.records, rankings, request));
  }
  QPainter painter;
  // Nothing is painted if the device cannot be opened; the notice ends with the output file name.
  if (!painter.begin(&printer)) {
    ctx_.windowHost.showMessage(
        "注意",
        "印刷を始められませんでした。プリンターの設定か、保存先のフォルダを確かめてください。\n" +
            printer.outputFileName().toStdString());
    return;
  }
  // Sized from the printable area in device pixels, with its origin at the painter's origin.
  const QRectF area(QPointF(0, 0),
                    printer.pageLayout().paintRectPixels(printer.resolution()).size());
  // At 1200 dpi this gives 1200 / 72, about 16.7 device pixels per point.
  const double pixelsPerPoint = printer.resolution() / 72.0;
  bool first = true;
  // Each pupil starts on a new page; a fourth level starts another.
  for (const Chart& chart : printed_) {
    for (int page = 0; page < chart.pages; ++page) {
      if (!first) {
        // A page break comes before every page but the very first, so the job starts without a
        // blank page and each chart starts on a fresh one.
        printer.newPage();
      }
      first = false;
      PaintChartPage(painter, chart, page, area, pixelsPerPoint);
    }
  }
  // Ending the painter finishes the print job or writes out the PDF.
  painter.end();
}

}  // namespace numora
