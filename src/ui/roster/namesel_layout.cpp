// The controls of the name selection screen: where each sits and its font (one table, by old
// control name), the picture of the title area, and the building of the controls with their
// connections to the window's handlers.

#include <QComboBox>
#include <QFrame>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>

#include "core/installation/installation.h"
#include "core/roster/name_list.h"
#include "core/roster/roster.h"
#include "ui/common/form_style.h"
#include "ui/roster/namesel_window.h"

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

// Where each control sits on the form (twips) and its font, by old control name.
struct Placement {
  const char* name;
  int left, top, width, height;
  double points;
  bool bold;
};
constexpr Placement kLayout[] = {
    {"Picture4", 360, 240, 11400, 1800, 0, false},          // title area
    {"Picture3", 120, 120, 1560, 1560, 0, false},           // picture frame in the title area
    {"Image1", 45, 45, 1470, 1470, 0, false},               // the picture
    {"Label4", 1920, 60, 9300, 1200, 48, true},             // title
    {"Label6", 1920, 1260, 9300, 480, 12, false},           // school name
    {"Picture8", 12120, 420, 2880, 1200, 0, false},         // development layout panel
    {"Label8", 60, 60, 2760, 1080, 24, true},               // "開発中"
    {"List1", 360, 2280, 7800, 8880, 18, false},            // name list
    {"Label1", 8640, 2280, 6360, 840, 20, true},            // chosen name
    {"Combo1", 8640, 3360, 3000, 600, 14, false},           // grade filter
    {"Picture7", 8640, 4200, 6360, 4440, 0, false},         // view options and O.K.
    {"Command14", 300, 3000, 5760, 1200, 24, true},         // "O.K."
    {"Command7", 8640, 9600, 6360, 1080, 16, true},         // to the launcher
    {"Picture5", 0, 0, kFormWidth, kFormHeight, 0, false},  // busy cover
    {"Label19", 2680, 5000, 10000, 900, 28, true},          // "Just a moment, please."
};
constexpr int kOptionLeft = 300;
constexpr int kOptionTop = 180;
constexpr int kOptionStep = 660;
constexpr int kOptionWidth = 5760;
constexpr int kOptionHeight = 600;
constexpr double kOptionPoints = 14;

}  // namespace

template <class T>
T* NameSelWindow::Make(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(QLatin1String(name));
  for (const Placement& p : kLayout) {
    if (std::strcmp(p.name, name) == 0) {
      place(w, p.left, p.top, p.width, p.height);
      if (p.points > 0) {
        setFontPoints(w, p.points, p.bold);
      }
    }
  }
  return w;
}

void NameSelWindow::CreateControls() {
  auto frame = [](QFrame* f, unsigned colour) {
    f->setFrameShape(QFrame::Box);
    SetBackColour(f, colour);
    return f;
  };

  // Title area: picture, title and the school's name.
  titlePanel_ = frame(Make<QFrame>(this, "Picture4"), kWhite);
  pictureFrame_ = Make<QFrame>(titlePanel_, "Picture3");
  pictureFrame_->setFrameShape(QFrame::Box);
  picture_ = Make<QLabel>(pictureFrame_, "Image1");
  picture_->setPixmap(TitlePicture());
  picture_->setScaledContents(true);
  picture_->setAccessibleName(QStringLiteral("数のタイルの絵"));
  titleLabel_ = Make<QLabel>(titlePanel_, "Label4");
  titleLabel_->setCursor(Qt::PointingHandCursor);
  SetForeColour(titleLabel_, kNavy);
  schoolLabel_ = Make<QLabel>(titlePanel_, "Label6");
  schoolLabel_->setText(ToQt(state_.installation.schoolName));

  // Development layout panel.
  developmentPanel_ = frame(Make<QFrame>(this, "Picture8"), kWhite);
  developmentLabel_ = Make<QLabel>(developmentPanel_, "Label8");
  developmentLabel_->setText(QStringLiteral("開発中"));
  developmentLabel_->setAlignment(Qt::AlignCenter);
  SetForeColour(developmentLabel_, kRed);
  developmentPanel_->setVisible(false);

  // The name list; each line carries its pupil as item data.
  nameList_ = Make<QListWidget>(this, "List1");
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
  chosenNameLabel_ = Make<QLabel>(this, "Label1");
  chosenNameLabel_->setText(QString::fromUtf8(kChooseName));
  chosenNameLabel_->setAlignment(Qt::AlignCenter);
  chosenNameLabel_->setFrameShape(QFrame::Box);
  SetBackColour(chosenNameLabel_, kWhite);

  // Grade filter; its shown text is the first filter text until another one is chosen.
  gradeFilterBox_ = Make<QComboBox>(this, "Combo1");
  gradeFilterBox_->setToolTip(QStringLiteral("表示する学年を選びなさい"));
  for (const char* text : kGradeFilterTexts) {
    gradeFilterBox_->addItem(QString::fromUtf8(text));
  }
  gradeFilterBox_->setCurrentIndex(0);
  connect(gradeFilterBox_, &QComboBox::activated, this, [this] { applyGradeFilter(); });

  // View options and the confirm button.
  choicePanel_ = frame(Make<QFrame>(this, "Picture7"), kPanelBlue);
  for (int i = 0; i < static_cast<int>(kViewCaptions.size()); ++i) {
    auto* o =
        new GroupedOption(QString::fromUtf8(kViewCaptions[static_cast<size_t>(i)]), choicePanel_);
    o->setObjectName(Indexed("Option1", i));
    place(o, kOptionLeft, kOptionTop + i * kOptionStep, kOptionWidth, kOptionHeight);
    setFontPoints(o, kOptionPoints);
    viewChoices_.push_back(o);
    connect(o, &QRadioButton::clicked, this, [this, i] { chooseView(i); });
  }
  okButton_ = Make<QPushButton>(choicePanel_, "Command14");
  okButton_->setText(QStringLiteral("O.K."));
  connect(okButton_, &QPushButton::clicked, this, [this] { confirmName(); });
  launcherButton_ = Make<QPushButton>(this, "Command7");
  launcherButton_->setText(QStringLiteral("ﾌﾟﾟﾛｸﾞﾗﾑメニューへ(0)"));
  connect(launcherButton_, &QPushButton::clicked, this, [this] { leaveToLauncher(); });

  // Busy cover over the whole window.
  cover_ = Make<QFrame>(this, "Picture5");
  SetBackColour(cover_, kWhite);
  coverLabel_ = Make<QLabel>(cover_, "Label19");
  coverLabel_->setText(QStringLiteral("Just a moment, please."));
  coverLabel_->setAlignment(Qt::AlignCenter);
  cover_->raise();
}

}  // namespace numora
