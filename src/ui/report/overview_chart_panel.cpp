/*
 * Draws one pupil's time chart over the class overview, with a multi-select list of levels beside
 * it, a key to the chart's marks and its own back button. showPupil sets the pupil and ticks the
 * levels, then draw reads that pupil's records through RetryLater and hands them to BuildChart for
 * the surface; picking levels in the list redraws the same way. Both paths share the drawing_
 * flag, so nothing new starts until the pending reading has been shown. The back button hides the
 * panel and emits closed.
 */
#include "ui/report/overview_chart_panel.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "core/hub/chart_model.h"
#include "core/hub/list_records.h"
#include "core/installation/table_sizes.h"
#include "core/platform/retry.h"
#include "ui/common/retry_later.h"
#include "ui/hub/chart_panel_painter.h"

namespace numora {

namespace {

constexpr unsigned kPanelOrange = 0x0080FF;
constexpr unsigned kWhite = 0xFFFFFF;

}  // namespace

OverviewChartPanel::OverviewChartPanel(FormWidget& form, AppContext& ctx, QWidget* parent)
    : QFrame(parent), form_(form), ctx_(ctx) {
  setObjectName(QStringLiteral("chartPanel"));
  SetBackColour(this, kPanelOrange);
  surface_ = new ChartSurface(form_, ctx_.state.catalogue, this);
  form_.place(surface_, 60, 60, 12000, 10380);
  levelList_ = new QListWidget(this);
  levelList_->setObjectName(QStringLiteral("levelList"));
  levelList_->setAccessibleName(QStringLiteral("レベル"));
  levelList_->setSelectionMode(QAbstractItemView::MultiSelection);
  form_.place(levelList_, 12180, 60, 2880, 1800);
  form_.setFontPoints(levelList_, 11);
  SetBackColour(levelList_, kWhite);
  ShowLinesAsListBox(levelList_);
  // The loop stops at the first level that is not played, so the list holds levels 1, 2, 3 …
  // without gaps and row i always stands for level i + 1, which showPupil and selectedLevels rely
  // on.
  for (int level = 1; level <= ctx_.state.catalogue.levelCount && IsPlayedLevel(level); ++level) {
    levelList_->addItem(QString::number(level));
  }
  // What the marks of the chart mean: the screen has no printed legend. The marks after a rank
  // are those of the printed legend, a line each in the narrow box.
  legend_ = new QLabel(
      QStringLiteral("<span style=\"color:%1\">●</span> 自己ベスト更新<br>"
                     "<span style=\"color:%2\">●</span> そのほかの回<br>"
                     "<span style=\"color:%1\">━</span> それまでの自己ベスト<br>"
                     "<span style=\"color:%3\">×</span> 時間切れ（グラフの上の端）<br><br>%4")
          .arg(QColourFromBgr(kChartBestColour).name(), QColourFromBgr(kChartOtherColour).name(),
               QColourFromBgr(kChartTimeOutColour).name(),
               QString::fromUtf8(kChartRankMarksLegend)
                   .toHtmlEscaped()
                   .replace(QStringLiteral("　"), QStringLiteral("<br>"))),
      this);
  legend_->setObjectName(QStringLiteral("chartLegend"));
  legend_->setTextFormat(Qt::RichText);
  legend_->setWordWrap(true);
  legend_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetBackColour(legend_, kWhite);
  form_.place(legend_, 12180, 2040, 2880, 3300);
  form_.setFontPoints(legend_, 10);
  backButton_ = new QPushButton(QStringLiteral("戻る"), this);
  backButton_->setObjectName(QStringLiteral("chartBackButton"));
  // The window has its own 戻る: a screen reader tells this one apart by what it leaves.
  backButton_->setAccessibleName(QStringLiteral("グラフから戻る"));
  form_.place(backButton_, 12180, 9740, 2880, 700);
  form_.setFontPoints(backButton_, 14, true);
  // Every change of the selection redraws; the ticks set by showPupil are blocked from this so
  // that it draws only once.
  connect(levelList_, &QListWidget::itemSelectionChanged, this, [this] { draw(); });
  connect(backButton_, &QPushButton::clicked, this, [this] {
    setVisible(false);
    emit closed();
  });
  setVisible(false);
}

const Chart& OverviewChartPanel::shownChart() const {
  return surface_->chart();
}

void OverviewChartPanel::showPupil(int pupil, const std::vector<int>& levels,
                                   const std::string& filterText) {
  // A pupil asked for while a chart is still being read is dropped whole: pupil_, the filter and
  // the ticks keep their old values.
  if (drawing_) {
    return;
  }
  pupil_ = pupil;
  filterText_ = filterText;
  {
    // Without the blocker each setSelected would fire itemSelectionChanged and start a draw before
    // all levels are ticked; levels outside the list, such as 0 or one past the count, tick
    // nothing.
    const QSignalBlocker block(levelList_);
    for (int i = 0; i < levelList_->count(); ++i) {
      levelList_->item(i)->setSelected(std::find(levels.begin(), levels.end(), i + 1) !=
                                       levels.end());
    }
  }
  draw();
  // The panel shares the table's area, so it is raised above it before it is shown.
  raise();
  setVisible(true);
  backButton_->setFocus();
}

std::vector<int> OverviewChartPanel::selectedLevels() const {
  std::vector<int> levels;
  for (int i = 0; i < levelList_->count(); ++i) {
    if (levelList_->item(i)->isSelected()) {
      levels.push_back(i + 1);
    }
  }
  return levels;
}

void OverviewChartPanel::draw() {
  // While another program copy holds the results file the reading is tried again later from the
  // event loop: a level chosen or a line opened meanwhile is refused rather than drawn beside it.
  if (drawing_) {
    return;
  }
  drawing_ = true;
  const AppState& state = ctx_.state;
  ChartRequest request;
  // The request is copied into both callbacks, so a later change to pupil_ or the ticks cannot
  // alter what this reading is drawn for; state is taken by reference from ctx_.
  request.pupil = pupil_;
  request.currentPupil = state.session.currentPupil;
  request.levels = selectedLevels();
  request.filterText = filterText_;
  request.now = ctx_.services.clock.Now();
  request.target = ChartTarget::kScreen;
  request.schoolName = state.installation.schoolName;
  // The teacher sees the ranks.
  request.showRanks = !HidesOthersResults(state.installation, state.roster, request.currentPupil);
  RetryLater(
      ctx_, form_, kReaderRetry,
      [&state, request](Services& services) {
        return ReadChartRecords(state.installation, state.stats, services,
                                ChartScope::ForPupil(request));
      },
      [this, &state, request](const ChartReading& reading) {
        // A failed reading is reported and then still drawn from whatever records it holds;
        // drawing_ is cleared only here, once the chart is on the surface.
        if (reading.failure) {
          ctx_.windowHost.showMessage("注意", reading.failure->message);
        }
        surface_->showChart(
            BuildChart(state.catalogue, state.roster, state.stats, reading.records, request));
        drawing_ = false;
      });
}

}  // namespace numora
