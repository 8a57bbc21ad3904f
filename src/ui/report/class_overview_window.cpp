/*
 * Shows a full-screen table of a grade's or class's results over a chosen period, and lets the
 * user sort it, open a pupil's chart and start output. applyChoice reads the chosen settings and
 * calls read(), which rereads the roster and drives a ClassReportReading one step per event-loop
 * turn under a cover. When the reading ends, the stored continuation gets the report; for the
 * table that is showReport. working_ is shared with the output methods: showCover sets it and
 * disables the controls, finishWork clears it. ShowClassOverview and UnloadClassOverview keep
 * ctx.classOverview pointing at the live window.
 */
#include "ui/report/class_overview_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/hub/chart_model.h"
#include "core/hub/hub_view_state.h"
#include "core/installation/program_settings.h"
#include "core/installation/table_sizes.h"
#include "core/report/report_pages.h"
#include "core/roster/class_file.h"
#include "core/roster/roster.h"
#include "ui/common/page_painter.h"
#include "ui/common/page_print_job.h"
#include "ui/report/overview_chart_panel.h"
#include "ui/report/overview_layout.h"
#include "ui/report/overview_table_model.h"

namespace numora {

namespace {

constexpr unsigned kFormColour = 0xF0FFF8;  // very light green
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kDarkGreen = 0x006000;
// The cover's progress bar counts in thousandths (as the output's steps do).
constexpr int kProgressSteps = 1000;
// The columns' widths in twips, in heading order; the marks take what is left.
constexpr int kColumnTwips[kOverviewColumns - 1] = {600, 1800, 650,  1150, 950,
                                                    950, 1400, 1600, 1150, 1750};

// Day numbers of the results file (days since 30 December 1899) and the calendar's dates.
QDate DateOfDay(int32_t day) {
  // For example, day 2 is 1 January 1900.
  return QDate(1899, 12, 30).addDays(day);
}
int32_t DayOfDate(const QDate& date) {
  return static_cast<int32_t>(QDate(1899, 12, 30).daysTo(date));
}

}  // namespace

ClassOverviewWindow::ClassOverviewWindow(AppContext& ctx, std::unique_ptr<OutputDialogs> dialogs)
    : ctx_(ctx),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<OutputDialogs>()),
      table_(ctx.services.clock.Now()) {
  setObjectName(QStringLiteral("classOverviewWindow"));
  setWindowTitle(QStringLiteral("学級の様子"));
  setBackColour(kFormColour);
  // Runs after table_ exists, because the date edits take their first values from
  // table_.Request().
  createControls();
}

ClassOverviewWindow::~ClassOverviewWindow() = default;

void ClassOverviewWindow::lay(QWidget* widget, const char* role) {
  overview_layout::Lay(*this, widget, role);
}

void ClassOverviewWindow::createControls() {
  auto label = [this](QWidget* parent, const char* role, const QString& text) {
    auto* l = new QLabel(text, parent);
    lay(l, role);
    return l;
  };
  auto button = [this](const char* role, const QString& text) {
    auto* b = new QPushButton(text, this);
    lay(b, role);
    return b;
  };
  auto dateEdit = [this](const char* role, const QString& name, int32_t day) {
    auto* d = new QDateEdit(DateOfDay(day), this);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setAccessibleName(name);
    lay(d, role);
    // Every finished edit calls applyChoice, which rereads only when a setting actually changed.
    connect(d, &QDateEdit::editingFinished, this, [this] { applyChoice(); });
    return d;
  };
  titleLabel_ = label(this, "titleLabel", QStringLiteral("学級の様子"));
  label(this, "periodCaption", QStringLiteral("期間"));
  fromDateEdit_ =
      dateEdit("fromDateEdit", QStringLiteral("期間の初めの日"), table_.Request().period.firstDay);
  label(this, "periodDash", QStringLiteral("〜"))->setAlignment(Qt::AlignCenter);
  toDateEdit_ =
      dateEdit("toDateEdit", QStringLiteral("期間の終わりの日"), table_.Request().period.lastDay);
  label(this, "gradeCaption", QStringLiteral("学年"));
  gradeFilterBox_ = new QComboBox(this);
  gradeFilterBox_->setAccessibleName(QStringLiteral("学年"));
  // The item texts double as the filter: applyChoice passes the current text to SetFilter.
  for (const char* text : kReportGradeTexts) {
    gradeFilterBox_->addItem(QString::fromUtf8(text));
  }
  lay(gradeFilterBox_, "gradeFilterBox");
  connect(gradeFilterBox_, &QComboBox::currentIndexChanged, this, [this] { applyChoice(); });
  showButton_ = button("showButton", QStringLiteral("表示"));
  connect(showButton_, &QPushButton::clicked, this, [this] { applyChoice(); });

  captionLine_ = label(this, "captionLine", QString());
  // The class (組) and the order: the classes the class file gives, by class and attendance
  // number or by reading.
  label(this, "classCaption", QStringLiteral("組"));
  classFilterBox_ = new QComboBox(this);
  classFilterBox_->setAccessibleName(QStringLiteral("組"));
  // The "すべて" item carries empty data, which applyChoice passes to SetClass.
  classFilterBox_->addItem(QStringLiteral("すべて"), QString());
  {
    // Each non-empty class text is kept once, in first-seen order, before sorting.
    std::vector<std::string> classes;
    for (const PupilClass& c : ctx_.state.roster.classes) {
      if (!c.classText.empty() &&
          std::find(classes.begin(), classes.end(), c.classText) == classes.end()) {
        classes.push_back(c.classText);
      }
    }
    // 2組 before 10組: shorter names first.
    std::sort(classes.begin(), classes.end(), [](const std::string& a, const std::string& b) {
      // Sorting by length first, then by text, puts "2", "3", "10" in that order instead of "10",
      // "2", "3". Length is counted in bytes.
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& c : classes) {
      classFilterBox_->addItem(ToQt(ClassLabel(c)), ToQt(c));
    }
  }
  lay(classFilterBox_, "classFilterBox");
  connect(classFilterBox_, &QComboBox::currentIndexChanged, this, [this] { applyChoice(); });
  label(this, "orderCaption", QStringLiteral("並び"));
  orderBox_ = new QComboBox(this);
  orderBox_->setAccessibleName(QStringLiteral("並び"));
  orderBox_->addItem(QStringLiteral("名簿の順"), static_cast<int>(PupilOrder::kRoster));
  orderBox_->addItem(QStringLiteral("組・出席番号"), static_cast<int>(PupilOrder::kAttendance));
  orderBox_->addItem(QStringLiteral("ふりがな"), static_cast<int>(PupilOrder::kKana));
  lay(orderBox_, "orderBox");
  connect(orderBox_, &QComboBox::currentIndexChanged, this, [this] { applyChoice(); });
  privacyBox_ = new QCheckBox(QStringLiteral("ほかの人の成績を生徒に見せない"), this);
  privacyBox_->setToolTip(
      QStringLiteral("生徒の名前の一覧とメニューに、ほかの人のタイムや順位を出しません"));
  // Set before the toggled connection below, so the initial state does not write the settings
  // file.
  privacyBox_->setChecked(ctx_.state.installation.hideOthersResults);
  lay(privacyBox_, "privacyBox");
  connect(privacyBox_, &QCheckBox::toggled, this, [this](bool on) { setHideOthers(on); });

  overviewTable_ = new QTableView(this);
  overviewTable_->setAccessibleName(QStringLiteral("学級の様子の一覧"));
  model_ = new OverviewTableModel(table_, this);
  overviewTable_->setModel(model_);
  overviewTable_->setItemDelegate(new MarksDelegate(overviewTable_));
  overviewTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
  overviewTable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  overviewTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  overviewTable_->setAlternatingRowColors(true);
  overviewTable_->verticalHeader()->setVisible(false);
  overviewTable_->horizontalHeader()->setSortIndicatorShown(true);
  // A section of -1 means no column shows a sort arrow until the first header click.
  overviewTable_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  overviewTable_->horizontalHeader()->setStretchLastSection(true);
  overviewTable_->horizontalHeader()->setSectionsClickable(true);
  SetBackColour(overviewTable_, kWhite);
  lay(overviewTable_, "overviewTable");
  connect(overviewTable_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { sortBy(column); });
  connect(overviewTable_, &QTableView::doubleClicked, this, [this] { openChart(); });
  // The window's eventFilter catches Return and Enter on the table to open a chart.
  overviewTable_->installEventFilter(this);

  // A line per mark: the mark in its colour and what it means.
  for (size_t i = 0; i < kMarkExplanations.size(); ++i) {
    const auto& [mark, meaning] = kMarkExplanations[i];
    // Each mark's text is drawn in its own colour through a rich-text span. Screen readers get the
    // plain mark and meaning instead.
    const QColor colour = QColourFromBgr(MarkColour(mark));
    auto* key =
        new QLabel(QStringLiteral("<span style=\"color:%1; font-weight:bold\">%2</span>"
                                  "\u3000%3")
                       .arg(colour.name(), QString::fromUtf8(mark), QString::fromUtf8(meaning)),
                   this);
    key->setTextFormat(Qt::RichText);
    key->setAccessibleName(QString::fromUtf8(mark) + QStringLiteral("：") +
                           QString::fromUtf8(meaning));
    lay(key, Indexed("markKey", static_cast<int>(i)).toLatin1().constData());
  }
  label(this, "chartHint",
        QStringLiteral("ダブルクリックか Enter で、その人のグラフを開きます。"
                       "見出しを押すと並べ替えます（もう一度で逆の順、三度目で名簿の順）。"));

  sheetsButton_ = button("sheetsButton", QStringLiteral("個人票を印刷"));
  sheetsButton_->setToolTip(
      QStringLiteral("選んだ人の個人票を一人１ページで印刷します（選んでいないときは全員）"));
  connect(sheetsButton_, &QPushButton::clicked, this, [this] { printSheets(); });
  ranksBox_ = new QCheckBox(QStringLiteral("順位を入れる"), this);
  lay(ranksBox_, "ranksBox");
  overviewPrintButton_ = button("overviewPrintButton", QStringLiteral("一覧を印刷"));
  connect(overviewPrintButton_, &QPushButton::clicked, this, [this] { printOverview(); });
  overviewCsvButton_ = button("overviewCsvButton", QStringLiteral("一覧をCSVで保存"));
  connect(overviewCsvButton_, &QPushButton::clicked, this, [this] {
    saveCsv(QStringLiteral("一覧をCSVで保存"), QStringLiteral("学級の様子"),
            OverviewCsv(table_.Report()), QStringLiteral("学級の様子"));
  });
  summaryCsvButton_ = button("summaryCsvButton", QStringLiteral("通知表用のまとめ（CSV）"));
  summaryCsvButton_->setToolTip(
      QStringLiteral("一人ひとりのレベルごとの回数・最高・平均などを、CSVファイルに書き出します"));
  connect(summaryCsvButton_, &QPushButton::clicked, this, [this] {
    saveCsv(QStringLiteral("通知表用のまとめ"), QStringLiteral("通知表用のまとめ"),
            SummaryCsv(table_.Report()), QStringLiteral("通知表用のまとめ"));
  });
  backButton_ = button("backButton", QStringLiteral("戻る"));
  connect(backButton_, &QPushButton::clicked, this, [this] { leave(); });
  statusLine_ = label(this, "statusLine", QString());
  SetForeColour(statusLine_, kDarkGreen);

  // The cover is raised over the window while reading or printing and shows the step text and
  // progress.
  cover_ = new QFrame(this);
  SetBackColour(cover_, kFormColour);
  cover_->setFrameShape(QFrame::Box);
  lay(cover_, "cover");
  coverLabel_ = label(cover_, "coverLabel", QString());
  coverLabel_->setAlignment(Qt::AlignCenter);
  coverProgress_ = new QProgressBar(cover_);
  coverProgress_->setRange(0, kProgressSteps);
  coverProgress_->setTextVisible(false);
  lay(coverProgress_, "coverProgress");
  cover_->setVisible(false);

  chartPanel_ = new OverviewChartPanel(*this, ctx_, this);
  lay(chartPanel_, "chartPanel");
  // Closing the chart hands the focus back to the table.
  connect(chartPanel_, &OverviewChartPanel::closed, this, [this] { overviewTable_->setFocus(); });
}

void ClassOverviewWindow::resizeEvent(QResizeEvent* event) {
  FormWidget::resizeEvent(event);
  for (int c = 0; c < kOverviewColumns - 1; ++c) {
    // Dividing by 15 turns twips into pixels at scale 1: column 1's 1800 twips become 120 pixels
    // at scale 1.0.
    overviewTable_->setColumnWidth(c, static_cast<int>(kColumnTwips[c] * scale() / 15));
  }
}

void ClassOverviewWindow::load() {
  applyChoice();
}

void ClassOverviewWindow::unload() {
  unloadWhenIdle();
}

void ClassOverviewWindow::applyChoice() {
  // While a reading or print is running, setting changes are ignored; the controls are disabled
  // then anyway.
  if (working_) {
    return;
  }
  const Busy busy(this);
  const ReportRequest before = table_.Request();
  // An invalid period stops here with a notice, and the other settings are not applied.
  const Result<void> period =
      table_.SetPeriod(DayOfDate(fromDateEdit_->date()), DayOfDate(toDateEdit_->date()));
  if (!period) {
    ctx_.windowHost.showMessage("注意", period.failure().message);
    return;
  }
  table_.SetFilter(gradeFilterBox_->currentText().toStdString());
  table_.SetClass(classFilterBox_->currentData().toString().toStdString());
  table_.SetOrder(static_cast<PupilOrder>(orderBox_->currentData().toInt()));
  const ReportRequest& now = table_.Request();
  const bool same = now.filterText == before.filterText && now.classText == before.classText &&
                    now.order == before.order && now.period.firstDay == before.period.firstDay &&
                    now.period.lastDay == before.period.lastDay;
  // The caption stays empty until the first report is shown, so the first call always reads, even
  // with unchanged settings.
  if (same && !captionLine_->text().isEmpty()) {
    return;  // the table shows this already
  }
  read(now, [this](ClassReport report) { showReport(std::move(report)); });
}

void ClassOverviewWindow::read(const ReportRequest& request,
                               std::function<void(ClassReport)> then) {
  AppState& state = ctx_.state;
  // The roster is read anew, as the results browser and the chart's list do: names, grades and
  // the listed pupils as the file says now.
  const double today = ctx_.services.clock.Today();
  // The roster is read again on each call; a failed read only shows a notice and the reading still
  // goes ahead.
  ComputeSchoolYear(state.installation, state.roster, today);
  const RosterReading roster = ReadRoster(state.installation, state.roster, today);
  if (!roster.fileRead) {
    ctx_.windowHost.showMessage("注意", RosterNotice(roster));
  }
  reading_ = std::make_unique<ClassReportReading>(state.installation, state.catalogue, state.roster,
                                                  request);
  // Only one continuation is held at a time; it is the table's showReport or printSheets' sheet
  // builder.
  afterReading_ = std::move(then);
  showCover(QStringLiteral("成績を読んでいます…"));
  // The first step waits for the event loop, so the cover can paint before work starts.
  QTimer::singleShot(0, this, [this] { readStep(); });
}

void ClassOverviewWindow::readStep() {
  const Busy busy(this);
  // A reading dropped by leave() or a failure leaves no reading_, so a step queued earlier just
  // returns.
  if (!reading_) {
    return;
  }
  const Result<ClassReportReading::Step> step = reading_->Next();
  if (!step) {
    reading_.reset();
    // A failed reading also drops a printer that printSheets was keeping for after the reading.
    pendingPrinter_.reset();
    finishWork(QString());
    ctx_.windowHost.showMessage("注意", step.failure().message);
    return;
  }
  coverProgress_->setValue(static_cast<int>(reading_->Fraction() * kProgressSteps));
  switch (step.value()) {
    case ClassReportReading::Step::kMore:
      QTimer::singleShot(0, this, [this] { readStep(); });
      return;
    case ClassReportReading::Step::kWait:
      // Another program copy holds the file: tried again after a while, the cover staying up.
      coverLabel_->setText(QStringLiteral("成績のファイルが使われています。待っています…"));
      // For example, 1.5 wait seconds give a 1500 ms timer.
      QTimer::singleShot(static_cast<int>(reading_->WaitSeconds() * 1000), this,
                         [this] { readStep(); });
      return;
    case ClassReportReading::Step::kDone:
      break;
  }
  ClassReport report = reading_->Finish();
  reading_.reset();
  // The continuation is moved out and the member cleared before the call, so it can start a new
  // read() and store another one.
  std::function<void(ClassReport)> then = std::move(afterReading_);
  afterReading_ = nullptr;
  then(std::move(report));
}

void ClassOverviewWindow::showReport(ClassReport report) {
  // Setting the caption here is what later lets applyChoice skip a reading for unchanged settings.
  table_.Show(std::move(report));
  model_->reset();
  captionLine_->setText(ToQt(table_.Caption()));
  finishWork(QString());
  overviewTable_->setFocus();
}

void ClassOverviewWindow::sortBy(int column) {
  if (working_) {
    return;
  }
  // The chosen pupils stay chosen in the new order.
  std::set<int> chosen;
  for (size_t row : selectedRows()) {
    chosen.insert(table_.Row(row).pupil);
  }
  table_.SortBy(column);
  model_->reset();
  const OverviewSort& sort = table_.Sort();
  overviewTable_->horizontalHeader()->setSortIndicator(
      sort.column, sort.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  QItemSelection selection;
  for (int pupil : chosen) {
    // Each still-listed pupil's row is selected from its first column to its last.
    if (const std::optional<size_t> row = table_.RowOfPupil(pupil)) {
      const QModelIndex first = model_->index(static_cast<int>(*row), 0);
      selection.select(first, first.siblingAtColumn(kOverviewColumns - 1));
    }
  }
  overviewTable_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

std::vector<size_t> ClassOverviewWindow::selectedRows() const {
  std::vector<size_t> rows;
  for (const QModelIndex& index : overviewTable_->selectionModel()->selectedRows()) {
    rows.push_back(static_cast<size_t>(index.row()));
  }
  // Sorted because the selection model returns rows in selection order.
  std::sort(rows.begin(), rows.end());
  return rows;
}

bool ClassOverviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == overviewTable_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      openChart();
      // The key is consumed, so the table's own Enter handling never runs.
      return true;
    }
  }
  return FormWidget::eventFilter(watched, event);
}

void ClassOverviewWindow::openChart() {
  const Busy busy(this);
  // Uses the current cell, not the selection, and checks its row against the table's row count.
  const QModelIndex current = overviewTable_->currentIndex();
  if (working_ || !current.isValid() || static_cast<size_t>(current.row()) >= table_.RowCount()) {
    return;
  }
  const OverviewLine& line = table_.Row(static_cast<size_t>(current.row()));
  chartPanel_->showPupil(line.pupil, OverviewChartLevels(line, ctx_.state.catalogue.levelCount),
                         table_.Report().filterText);
}

void ClassOverviewWindow::showCover(const QString& text) {
  working_ = true;
  statusLine_->clear();
  coverLabel_->setText(text);
  coverProgress_->setValue(0);
  chartPanel_->setVisible(false);  // the table is what changes
  cover_->raise();
  cover_->setVisible(true);
  // The back button and the class and order boxes are not in this list and stay enabled. The
  // window can still be left; class and order changes reach applyChoice, which returns while
  // working_ is set.
  for (QWidget* w : std::initializer_list<QWidget*>{
           fromDateEdit_, toDateEdit_, gradeFilterBox_, showButton_, privacyBox_, overviewTable_,
           sheetsButton_, ranksBox_, overviewPrintButton_, overviewCsvButton_, summaryCsvButton_}) {
    w->setEnabled(false);
  }
}

void ClassOverviewWindow::finishWork(const QString& status) {
  working_ = false;
  cover_->setVisible(false);
  // Re-enables exactly the controls showCover disabled.
  for (QWidget* w : std::initializer_list<QWidget*>{
           fromDateEdit_, toDateEdit_, gradeFilterBox_, showButton_, privacyBox_, overviewTable_,
           sheetsButton_, ranksBox_, overviewPrintButton_, overviewCsvButton_, summaryCsvButton_}) {
    w->setEnabled(true);
  }
  statusLine_->setText(status);
}

void ClassOverviewWindow::leave() {
  const Busy busy(this);
  // Whatever is under way stops with the window: a reading is dropped, a print job ends its
  // painting where it is.
  reading_.reset();
  UnloadHub(ctx_);
  ShowHub(ctx_, HubEntryOf(ctx_.state.session));
  // The context is cleared only if it still names this window, since it may already point at a
  // newer one.
  if (ctx_.classOverview == this) {
    ctx_.classOverview = nullptr;
  }
  unload();
}

// ---- Window functions ----

void ShowClassOverview(AppContext& ctx) {
  // Any existing window is unloaded first, so only one is live at a time.
  UnloadClassOverview(ctx);
  auto* overview = new ClassOverviewWindow(ctx);
  ctx.classOverview = overview;
  overview->showFullScreen();
  overview->activateWindow();
  // The results are read once the window has been shown, as queued steps of the event loop; not
  // at all when the window was left or replaced first.
  QTimer::singleShot(0, overview, [&ctx, overview] {
    if (ctx.classOverview == overview) {
      overview->load();
    }
  });
}

void UnloadClassOverview(AppContext& ctx) {
  QWidget* overview = ctx.classOverview.data();
  if (overview == nullptr) {
    return;
  }
  // The context is cleared before unloading, so leave() and ShowClassOverview see no window during
  // the unload.
  ctx.classOverview = nullptr;
  if (auto* form = qobject_cast<ClassOverviewWindow*>(overview)) {
    form->unload();
  } else {
    // A widget of another class in the slot is simply closed.
    overview->close();
  }
}

}  // namespace numora
