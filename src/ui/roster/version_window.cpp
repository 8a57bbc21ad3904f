/*
 * Builds the modal version box: the program's title, the version text, the maker and a fixed line,
 * each placed in twips and points and turned into pixels by the selection screen's scale. The
 * constructor lays out the controls. ShowVersionBox creates the box, centres it over a window,
 * shows it and then fills the labels. O.K. calls accept, which ends the box; the box is then
 * deleted and the optional callback runs.
 */
#include "ui/roster/version_window.h"

#include <QFrame>
#include <QPushButton>
#include <cmath>
#include <utility>

#include "ui/common/form_widget.h"
#include "version.h"

namespace numora {

namespace {

// At scale 1, fifteen twips make one pixel, so 1440 twips are 96 pixels.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kPixelsPerPoint = 96.0 / 72.0;
constexpr const char* kMaker = "Quillmark";
constexpr const char* kAboutLine = "約数をすばやく見つける練習をしましょう。";

// Rounds to the nearest pixel: kWidthTwips 6600 gives 440 at scale 1.0 and 660 at scale 1.5.
int Px(double twips, double scale) {
  return static_cast<int>(std::lround(twips * scale / kTwipsPerPixel));
}

}  // namespace

QString VersionLabelText() {
  return QStringLiteral("Version") + QStringLiteral(NUMORA_VERSION_TEXT);
}

VersionWindow::VersionWindow(AppContext& ctx, QWidget* parent, double scale)
    : QDialog(parent), ctx_(ctx), scale_(scale > 0 ? scale : 1.0) {
  setObjectName(QStringLiteral("versionWindow"));
  setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
  setModal(true);
  SetFormFont(this);
  // The size is fixed, so the box cannot be resized: 6600 × 4200 twips is 440 × 280 pixels at
  // scale 1.
  setFixedSize(Px(kWidthTwips, scale_), Px(kHeightTwips, scale_));

  decorFrame_ = new QFrame(this);
  decorFrame_->setObjectName(QStringLiteral("decorFrame"));
  decorFrame_->setFrameShape(QFrame::Box);
  decorFrame_->setLineWidth(2);
  // Points 0 leaves the frame's font alone, because place sets a font only for positive points.
  place(decorFrame_, 240, 180, 6120, 2760, 0, false);

  auto label = [this](const char* role) {
    auto* l = new QLabel(this);
    l->setObjectName(QLatin1String(role));
    l->setAlignment(Qt::AlignCenter);
    return l;
  };
  titleLabel_ = label("titleLabel");
  place(titleLabel_, 360, 300, 5880, 900, 24, true);
  versionLabel_ = label("versionLabel");
  place(versionLabel_, 360, 1260, 5880, 420, 12, false);
  makerLabel_ = label("makerLabel");
  place(makerLabel_, 360, 1740, 5880, 420, 12, false);
  aboutLabel_ = label("aboutLabel");
  aboutLabel_->setWordWrap(true);
  place(aboutLabel_, 360, 2220, 5880, 600, 10, false);

  okButton_ = new QPushButton(QStringLiteral("O.K."), this);
  okButton_->setObjectName(QStringLiteral("okButton"));
  okButton_->setDefault(true);
  place(okButton_, 2400, 3180, 1800, 720, 12, true);
  connect(okButton_, &QPushButton::clicked, this, [this] { closeBox(); });
}

VersionWindow::~VersionWindow() = default;

void VersionWindow::place(QWidget* w, int left, int top, int width, int height, double points,
                          bool bold) {
  w->setGeometry(Px(left, scale_), Px(top, scale_), Px(width, scale_), Px(height, scale_));
  if (points > 0) {
    QFont f = w->font();
    // Points become pixels at 96/72: 12 points at scale 1 is 16 pixels. The size is kept at 1
    // pixel or more.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * kPixelsPerPoint * scale_))));
    f.setBold(bold);
    w->setFont(f);
  }
}

void VersionWindow::fillLabels() {
  titleLabel_->setText(QString::fromStdString(ctx_.state.catalogue.title));
  versionLabel_->setText(VersionLabelText());
  makerLabel_->setText(QString::fromUtf8(kMaker));
  aboutLabel_->setText(QString::fromUtf8(kAboutLine));
}

void VersionWindow::closeBox() {
  accept();
}

void ShowVersionBox(AppContext& ctx, QWidget* over, double scale, std::function<void()> closed) {
  auto* box = new VersionWindow(ctx, over, scale);
  if (over != nullptr) {
    // Half the difference in sizes, taken in the parent's coordinates and mapped to the screen: a
    // 1024 × 768 window and a 440 × 280 box give (292, 244).
    const QPoint topLeft((over->width() - box->width()) / 2, (over->height() - box->height()) / 2);
    box->move(over->mapToGlobal(topLeft));
  }
  // The box is deleted only after finished has been delivered. The connection has the box as its
  // context, so it goes away with the box.
  QObject::connect(box, &QDialog::finished, box, [box, closed = std::move(closed)] {
    box->deleteLater();
    if (closed) {
      closed();
    }
  });
  // Modal (the box is made so): the window beneath takes no input until the box is closed.
  box->show();
  // This is the only place the labels get their text; a VersionWindow built without this call
  // shows them empty.
  box->fillLabels();
}

}  // namespace numora
