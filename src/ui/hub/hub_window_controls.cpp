// The hub's controls, created in the order Tab takes through them and placed from the layout
// table.

#include <QComboBox>
#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <iterator>
#include <string_view>

#include "core/app/pupil_screen_texts.h"
#include "core/hub/hub_figures.h"
#include "core/roster/roster.h"
#include "ui/common/form_style.h"
#include "ui/hub/data_gate_panel.h"
#include "ui/hub/hub_layout.h"
#include "ui/hub/hub_window.h"

namespace numora {

namespace {

// The colour constants are passed to SetBackColour for panels and covers; cover_ later takes the
// installation's season colour instead of kTeal.
constexpr unsigned kTeal = 0xC0C000;
constexpr unsigned kLightGrey = 0xE0E0E0;
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kLightGreen = 0xC0FFC0;

// Each helper creates the control as a child of parent, so Qt deletes it with that parent, and
// sets its objectName to the role so the control can be found by role.
QLabel* NewLabel(QWidget* parent, const char* role, const QString& text = QString()) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(role));
  return l;
}

QFrame* NewPanel(QWidget* parent, const char* role, unsigned colour) {
  auto* f = new QFrame(parent);
  f->setObjectName(QLatin1String(role));
  SetBackColour(f, colour);
  return f;
}

QPushButton* NewButton(QWidget* parent, const char* role, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(role));
  return b;
}

}  // namespace

void HubWindow::createHeader() {
  using namespace hub_layout;
  // Returns the widget it placed so that a call can sit directly inside setFontPoints.
  auto placed = [this](QWidget* w, const Rect& r) {
    place(w, r.left, r.top, r.width, r.height);
    return w;
  };
  titleLabel_ = NewLabel(this, "titleLabel");
  placed(titleLabel_, kTitle);
  pupilLabel_ = NewLabel(this, "pupilLabel");
  setFontPoints(placed(pupilLabel_, kPupil), 16, true);
  schoolLabel_ = NewLabel(this, "schoolLabel");
  setFontPoints(placed(schoolLabel_, kSchool), 10);
  // Two framed boxes, one above the other: minutes since the start and today's runs.
  auto figureBox = [&](const char* boxRole, const char* labelRole, const Rect& r, QFrame*& box,
                       QLabel*& text) {
    // box and text are references to the caller's members, so these assignments fill
    // minutesPanel_/minutesLabel_ or todayRunsPanel_/todayRunsLabel_; the text's kFigureBoxText
    // rect is relative to the box, its parent.
    box = NewPanel(this, boxRole, kWhite);
    box->setFrameShape(QFrame::Box);
    placed(box, r);
    text = NewLabel(box, labelRole);
    setFontPoints(placed(text, kFigureBoxText), 11);
  };
  figureBox("minutesPanel", "minutesLabel", kMinutesBox, minutesPanel_, minutesLabel_);
  figureBox("todayRunsPanel", "todayRunsLabel", kTodayRunsBox, todayRunsPanel_, todayRunsLabel_);
  // The teachers' "データ処理" button and gate exist only on a teacher's hub.
  updateTeacherControls();
  // Created after updateTeacherControls, so for a teacher Tab reaches "データ処理" before the back
  // button.
  backButton_ = NewButton(this, "backButton", QString::fromUtf8(kHubBackCaption));
  setFontPoints(placed(backButton_, kBackButton), 14, true);
  connect(backButton_, &QPushButton::clicked, this, [this] { backToNameSelection(); });
}

void HubWindow::createSelectors() {
  using namespace hub_layout;
  // Each option is named by its role and the value it chooses: "viewButton0" to "viewButton2"
  // (HubViewKind), "listButton1" to "listButton3" (HubListButton).
  auto options = [this](QFrame* panel, int first, const char* role,
                        const std::array<const char*, 3>& texts, auto choose) {
    std::array<QRadioButton*, 3> made{};
    // Worked example: the third option (k = 2) sits at left 100 + 2 × 1560 = 3220 in its panel and
    // ends at 4720, inside the panel's width of 4800.
    for (int k = 0; k < 3; ++k) {
      auto* o = new GroupedOption(QString::fromUtf8(texts[static_cast<size_t>(k)]), panel);
      o->setObjectName(Indexed(role, first + k));
      place(o, kFirstOption.left + k * kOptionStep, kFirstOption.top, kFirstOption.width,
            kFirstOption.height);
      setFontPoints(o, 10);
      // Whatever checks the button (a click, a key, an assistive tool's toggle), once per change.
      connect(o, &QRadioButton::toggled, this, [choose, k](bool checked) {
        // In a radio group, toggled fires for both the button being unchecked and the one being
        // checked; reacting only to checked runs choose once. This is also why showRebuilt blocks
        // signals when it checks buttons itself.
        if (checked) {
          choose(k);
        }
      });
      made[static_cast<size_t>(k)] = o;
    }
    return made;
  };
  viewKindPanel_ = NewPanel(this, "viewKindPanel", kLightGrey);
  place(viewKindPanel_, kViewPanel.left, kViewPanel.top, kViewPanel.width, kViewPanel.height);
  // View buttons map k straight to HubViewKind (0..2); list buttons add one to reach HubListButton
  // (1..3), matching their objectName numbers.
  viewButtons_ = options(viewKindPanel_, 0, "viewButton",
                         {kHubViewCaptions[0], kHubViewCaptions[1], kHubViewCaptions[2]},
                         [this](int k) { chooseView(static_cast<HubViewKind>(k)); });
  listChoicePanel_ = NewPanel(this, "listChoicePanel", kLightGreen);
  place(listChoicePanel_, kListPanel.left, kListPanel.top, kListPanel.width, kListPanel.height);
  // The captions' c_str pointers are only needed during this call, because QString::fromUtf8 in
  // the loop copies each text; showListCaptions replaces the texts later.
  const auto& captions = view_.listCaptions();
  listButtons_ = options(listChoicePanel_, 1, "listButton",
                         {captions[0].c_str(), captions[1].c_str(), captions[2].c_str()},
                         [this](int k) { chooseList(static_cast<HubListButton>(k + 1)); });

  gradeFilterBox_ = new QComboBox(this);
  gradeFilterBox_->setObjectName(QStringLiteral("gradeFilterBox"));
  gradeFilterBox_->setToolTip(QString::fromUtf8(kHubGradeBoxTip));
  place(gradeFilterBox_, kGradeFilter.left, kGradeFilter.top, kGradeFilter.width,
        kGradeFilter.height);
  setFontPoints(gradeFilterBox_, 10);
  // QComboBox::activated fires only on a user's choice, so the setCurrentIndex calls below do not
  // run applyGradeFilter or applyPeriod.
  connect(gradeFilterBox_, &QComboBox::activated, this, [this] { applyGradeFilter(); });
  periodBox_ = new QComboBox(this);
  periodBox_->setObjectName(QStringLiteral("periodBox"));
  place(periodBox_, kPeriod.left, kPeriod.top, kPeriod.width, kPeriod.height);
  setFontPoints(periodBox_, 10);
  // Stays hidden until a shown list step has periodShown set (showLists); every rebuild hides it
  // again first.
  periodBox_->setVisible(false);
  connect(periodBox_, &QComboBox::activated, this, [this] { applyPeriod(); });

  listTitleLabel_ = NewLabel(this, "listTitleLabel");
  place(listTitleLabel_, kListTitle.left, kListTitle.top, kListTitle.width, kListTitle.height);
  setFontPoints(listTitleLabel_, 12, true);
  // "グラフ", shown in the personal time view only, and the chart panel it opens.
  chartButton_ = NewButton(this, "chartButton", QStringLiteral("グラフ"));
  place(chartButton_, kChartButton.left, kChartButton.top, kChartButton.width, kChartButton.height);
  setFontPoints(chartButton_, 11, true);
  chartButton_->setVisible(false);
  connect(chartButton_, &QPushButton::clicked, this, [this] { openChart(); });

  for (const char* f : kGradeFilterTexts) {
    gradeFilterBox_->addItem(QString::fromUtf8(f));
  }
  // The lists start with the entry's filter; a text that is not one of the box's shows every grade.
  const auto filter = std::find(kGradeFilterTexts.begin(), kGradeFilterTexts.end(),
                                std::string_view(entry_.gradeFilter));
  // Example: an entry filter found third in kGradeFilterTexts selects index 2, and chosenFilter
  // reads that same text back; an unknown filter selects index 0.
  gradeFilterBox_->setCurrentIndex(
      filter != kGradeFilterTexts.end()
          ? static_cast<int>(std::distance(kGradeFilterTexts.begin(), filter))
          : 0);
  for (const char* period : kPeriodTexts) {
    periodBox_->addItem(QString::fromUtf8(period));
  }
  // view_.period() counts from 1 and the box from 0, so period 1 is index 0; applyPeriod adds the
  // one back.
  periodBox_->setCurrentIndex(view_.period() - 1);
}

void HubWindow::createCovers() {
  using namespace hub_layout;
  // The bar's and the text's rects are relative to the cover frame; the bar hides its percentage
  // text.
  auto cover = [this](const char* role, const char* barRole, const char* textRole,
                      const QString& text, const Rect& r, const Rect& bar, const Rect& textRect,
                      QProgressBar*& progress, QLabel*& label) {
    QFrame* f = NewPanel(this, role, kTeal);
    place(f, r.left, r.top, r.width, r.height);
    progress = new QProgressBar(f);
    progress->setObjectName(QLatin1String(barRole));
    progress->setTextVisible(false);
    place(progress, bar.left, bar.top, bar.width, bar.height);
    label = NewLabel(f, textRole, text);
    label->setAlignment(Qt::AlignCenter);
    place(label, textRect.left, textRect.top, textRect.width, textRect.height);
    setFontPoints(label, 28, true);
    return f;
  };
  // listCover_ over the columns while lists are rebuilt, cover_ over everything.
  listCover_ = cover("listCover", "listCoverProgress", "listCoverLabel",
                     QStringLiteral("Just a momento, please."), kListCover, kListCoverProgress,
                     kListCoverText, listCoverProgress_, listCoverLabel_);
  // listCover_ stays hidden until showListCover. cover_ is created after it, so as a later sibling
  // it lies above it.
  listCover_->setVisible(false);
  cover_ = cover("cover", "coverProgress", "coverLabel", QStringLiteral("Just a moment, please."),
                 kCover, kCoverProgress, kCoverText, coverProgress_, coverLabel_);
  // Overrides the kTeal given by the cover helper; listCover_ keeps kTeal.
  SetBackColour(cover_, state_.installation.seasonColour);
}

void HubWindow::updateTeacherControls() {
  const bool teacher = IsTeacher(state_.session.pupilName);
  if (!teacher) {
    // A pupil's hub holds no teacher control at all, hidden or not, so that no assistive tool
    // can find and press one.
    delete gatePanel_;
    gatePanel_ = nullptr;
    delete dataButton_;
    dataButton_ = nullptr;
    return;
  }
  // refresh calls this on every showing; an existing button is only shown again, so there is never
  // a second button or gate.
  if (dataButton_ != nullptr) {
    dataButton_->setVisible(true);
    return;
  }
  dataButton_ = new QPushButton(QStringLiteral("データ処理"), this);
  dataButton_->setObjectName(QStringLiteral("dataButton"));
  place(dataButton_, hub_layout::kDataButton.left, hub_layout::kDataButton.top,
        hub_layout::kDataButton.width, hub_layout::kDataButton.height);
  setFontPoints(dataButton_, 10);
  dataButton_->setVisible(true);
  // The data-change gate's panel; start buttons, level names and typed shortcuts do nothing
  // while it is shown. The window chosen there takes the hub's place.
  gatePanel_ = new DataGatePanel(*this, ctx_);
  // The gate builds itself hidden; only its placement is set here.
  place(gatePanel_, hub_layout::kGatePanel.left, hub_layout::kGatePanel.top,
        hub_layout::kGatePanel.width, hub_layout::kGatePanel.height);
  connect(dataButton_, &QPushButton::clicked, gatePanel_, &DataGatePanel::open);
  // UnloadHub clears ctx.hub before unloading, so the window chosen in the gate replaces this hub.
  connect(gatePanel_, &DataGatePanel::windowOpened, this, [this] { UnloadHub(ctx_); });
}

void HubWindow::createColumns() {
  // levelNames is indexed by level from 1, so at most kLevelSlots - 1 levels fit; a negative count
  // becomes 0 and creates no column.
  const int n = std::clamp<int>(state_.catalogue.levelCount, 0, kLevelSlots - 1);
  // With n = 0 the division is skipped. Example: 4 levels give 14592 / 4 = 3648 twips each, and
  // level 3 starts at 307.2 + 2 × 3648 = 7603.2.
  const double width = n > 0 ? hub_layout::kColumnsWidth / n : hub_layout::kColumnsWidth;
  for (int level = 1; level <= n; ++level) {
    auto* column = new LevelColumn(*this, level,
                                   ToQt(state_.catalogue.levelNames[static_cast<size_t>(level)]));
    column->setRecentLine(
        ToQt(RecentPeriodLine(state_.catalogue, state_.session, state_.stats, level)));
    column->setTargetLine(ToQt(TargetLine(state_.catalogue, level)));
    column->place(hub_layout::kColumnsLeft + (level - 1) * width, width);
    // level is captured by value, so each column's signals start its own level even after the loop
    // ends.
    connect(column, &LevelColumn::startPressed, this, [this, level] { startLevel(level); });
    connect(column, &LevelColumn::namePressed, this, [this, level] { startLevelByName(level); });
    // Pushed in level order, which keeps the rule that columns_[level - 1] holds level.
    columns_.push_back(column);
  }
}

void HubWindow::setStartButtonsEnabled(bool enabled) {
  for (LevelColumn* column : columns_) {
    column->setStartEnabled(enabled);
  }
}

void HubWindow::setListsVisible(bool visible) {
  for (LevelColumn* column : columns_) {
    column->setListVisible(visible);
  }
}

// Run before each list build, so a level never shows the previous view's heads or rows under the
// new title.
void HubWindow::resetColumnHeads() {
  for (LevelColumn* column : columns_) {
    column->showListHeads();
    column->clearList();
  }
}

}  // namespace numora
