// The controls of the name selection screen: where each sits and its font (one table, by role
// name), the picture of the title area, and the building of the controls with their
// connections to the window's handlers.

#include <QComboBox>
#include <QFrame>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "core/app/pupil_screen_texts.h"
#include "core/installation/installation.h"
#include "core/roster/name_list.h"
#include "core/roster/roster.h"
#include "ui/common/form_placement.h"
#include "ui/common/form_style.h"
#include "ui/roster/name_selection_window.h"

namespace numora {

namespace {

constexpr int kFormWidth = FormWidget::kCanvasTwipsWidth;
constexpr int kFormHeight = FormWidget::kCanvasTwipsHeight;
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kPanelBlue = 0xFFF0E0;  // light blue
constexpr unsigned kRed = 0x0000FF;
constexpr unsigned kNavy = 0x800000;

// The picture of the title area: a few number tiles with the divisors of 6 lit, as on the board.
QPixmap TitlePicture() {
  constexpr int kSide = 240;
  constexpr int kTiles = 3;
  QPixmap pixmap(kSide, kSide);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QFont f;
  f.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("MS UI Gothic")});
  f.setPixelSize(44);
  f.setBold(true);
  p.setFont(f);
  const int cell = kSide / kTiles;
  for (int n = 1; n <= kTiles * kTiles; ++n) {
    const int row = (n - 1) / kTiles;
    const int col = (n - 1) % kTiles;
    const QRect tile(col * cell + 6, row * cell + 6, cell - 12, cell - 12);
    const bool divisor = 6 % n == 0;
    p.setPen(QPen(QColor(40, 60, 120), 3));
    p.setBrush(divisor ? QColor(255, 200, 80) : QColor(225, 235, 250));
    p.drawRoundedRect(tile, 10, 10);
    p.setPen(QColor(30, 30, 60));
    p.drawText(tile, Qt::AlignCenter, QString::number(n));
  }
  return pixmap;
}

// Where each control sits on the form (twips) and its font, by role name.
constexpr FormPlacement kLayout[] = {
    {"titlePanel", 360, 240, 11400, 1800, 0, false},
    {"pictureFrame", 120, 120, 1560, 1560, 0, false},  // inside the title panel
    {"titlePicture", 45, 45, 1470, 1470, 0, false},
    {"titleLabel", 1920, 60, 9300, 1200, 48, true},
    {"schoolNameLabel", 1920, 1260, 9300, 480, 12, false},
    {"developmentPanel", 12120, 420, 2880, 1200, 0, false},
    {"developmentLabel", 60, 60, 2760, 1080, 24, true},  // "開発中"
    {"nameList", 360, 2280, 7800, 8880, 18, false},
    {"chosenNameLabel", 8640, 2280, 6360, 840, 20, true},
    {"gradeFilterBox", 8640, 3360, 3000, 600, 14, false},
    {"choicePanel", 8640, 4200, 6360, 4440, 0, false},  // view options and O.K.
    {"okButton", 300, 3000, 5760, 1200, 24, true},
    {"launcherButton", 8640, 9600, 6360, 1080, 16, true},
    {"cover", 0, 0, kFormWidth, kFormHeight, 0, false},  // busy cover
    {"waitLabel", 2680, 5000, 10000, 900, 28, true},     // "Just a moment, please."
};
constexpr int kOptionLeft = 300;
constexpr int kOptionTop = 180;
constexpr int kOptionStep = 660;
constexpr int kOptionWidth = 5760;
constexpr int kOptionHeight = 600;
constexpr double kOptionPoints = 14;

}  // namespace

template <class T>
T* NameSelectionWindow::make(QWidget* parent, const char* role) {
  auto* w = new T(parent);
  LayByRole(*this, w, role, kLayout);
  return w;
}

void NameSelectionWindow::createControls() {
  auto frame = [](QFrame* f, unsigned colour) {
    f->setFrameShape(QFrame::Box);
    SetBackColour(f, colour);
    return f;
  };

  // Title area: picture, title and the school's name.
  titlePanel_ = frame(make<QFrame>(this, "titlePanel"), kWhite);
  pictureFrame_ = make<QFrame>(titlePanel_, "pictureFrame");
  pictureFrame_->setFrameShape(QFrame::Box);
  titlePicture_ = make<QLabel>(pictureFrame_, "titlePicture");
  titlePicture_->setPixmap(TitlePicture());
  titlePicture_->setScaledContents(true);
  titlePicture_->setAccessibleName(QStringLiteral("数のタイルの絵"));
  titleLabel_ = make<QLabel>(titlePanel_, "titleLabel");
  titleLabel_->setCursor(Qt::PointingHandCursor);
  SetForeColour(titleLabel_, kNavy);
  schoolNameLabel_ = make<QLabel>(titlePanel_, "schoolNameLabel");
  schoolNameLabel_->setText(ToQt(state_.installation.schoolName));

  // Development layout panel.
  developmentPanel_ = frame(make<QFrame>(this, "developmentPanel"), kWhite);
  developmentLabel_ = make<QLabel>(developmentPanel_, "developmentLabel");
  developmentLabel_->setText(QStringLiteral("開発中"));
  developmentLabel_->setAlignment(Qt::AlignCenter);
  SetForeColour(developmentLabel_, kRed);
  developmentPanel_->setVisible(false);

  // The name list; each line carries its pupil as item data.
  nameList_ = make<QListWidget>(this, "nameList");
  nameList_->setSortingEnabled(false);
  nameList_->setSelectionMode(QAbstractItemView::SingleSelection);
  nameList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  nameList_->setUniformItemSizes(true);
  ShowLinesOnCells(nameList_);
  SetBackColour(nameList_, kWhite);
  connect(nameList_, &QListWidget::currentRowChanged, this, [this] { chooseLine(); });
  connect(nameList_, &QListWidget::itemClicked, this, [this] { chooseLine(); });
  connect(nameList_, &QListWidget::itemDoubleClicked, this, [this] { chooseAndConfirmLine(); });
  // A line selected without the mouse or keys (a screen reader or switch access selecting a
  // list item) becomes the current line, so it is chosen just as a click would choose it.
  connect(nameList_, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> selected = nameList_->selectedItems();
    if (!selected.isEmpty() && selected.first() != nameList_->currentItem()) {
      nameList_->setCurrentItem(selected.first());
    }
  });

  // The chosen name.
  chosenNameLabel_ = make<QLabel>(this, "chosenNameLabel");
  chosenNameLabel_->setText(QString::fromUtf8(kChooseName));
  chosenNameLabel_->setAlignment(Qt::AlignCenter);
  chosenNameLabel_->setFrameShape(QFrame::Box);
  SetBackColour(chosenNameLabel_, kWhite);

  // Grade filter; its shown text is the first filter text until another one is chosen.
  gradeFilterBox_ = make<QComboBox>(this, "gradeFilterBox");
  gradeFilterBox_->setToolTip(QString::fromUtf8(kNameGradeBoxTip));
  for (const char* text : kGradeFilterTexts) {
    gradeFilterBox_->addItem(QString::fromUtf8(text));
  }
  gradeFilterBox_->setCurrentIndex(0);
  connect(gradeFilterBox_, &QComboBox::activated, this, [this] { applyGradeFilter(); });

  // View options and the confirm button; option i shows the name list's view i (kRunsView ...).
  choicePanel_ = frame(make<QFrame>(this, "choicePanel"), kPanelBlue);
  for (int i = 0; i < static_cast<int>(kViewCaptions.size()); ++i) {
    auto* o =
        new GroupedOption(QString::fromUtf8(kViewCaptions[static_cast<size_t>(i)]), choicePanel_);
    o->setObjectName(Indexed("viewOption", i));
    place(o, kOptionLeft, kOptionTop + i * kOptionStep, kOptionWidth, kOptionHeight);
    setFontPoints(o, kOptionPoints);
    viewChoices_.push_back(o);
    // The option becoming checked rebuilds the list, whether it was clicked, chosen with the
    // keyboard or toggled through the accessibility interface (as screen readers and switch
    // access do); the window checks options itself with this signal blocked.
    connect(o, &QRadioButton::toggled, this, [this, i](bool checked) {
      if (checked) {
        chooseView(i);
      }
    });
  }
  okButton_ = make<QPushButton>(choicePanel_, "okButton");
  okButton_->setText(QString::fromUtf8(kOkCaption));
  connect(okButton_, &QPushButton::clicked, this, [this] { confirmName(); });
  launcherButton_ = make<QPushButton>(this, "launcherButton");
  launcherButton_->setText(QStringLiteral("ﾌﾟﾟﾛｸﾞﾗﾑメニューへ(0)"));
  connect(launcherButton_, &QPushButton::clicked, this, [this] { leaveToLauncher(); });

  // Busy cover over the whole window.
  cover_ = make<QFrame>(this, "cover");
  SetBackColour(cover_, kWhite);
  waitLabel_ = make<QLabel>(cover_, "waitLabel");
  waitLabel_->setText(QStringLiteral("Just a moment, please."));
  waitLabel_->setAlignment(Qt::AlignCenter);
  cover_->raise();
}

}  // namespace numora
