/*
 * Shows the start-up screen, with a painted picture, a waiting caption and today's date on the
 * season colour. It then runs the installation set-up from a single-shot timer. ShowSplash creates
 * and registers the window and calls begin, which seeds the generator, sets the date and colour,
 * fills the screen and starts the timer. The timer's runSetUp reads paths and settings and joins
 * the start-up notices into one message. It then opens the name selection screen, may start a
 * backup, and closes the splash. A failed set-up shows its message and ends the program with code
 * 1.
 */
#include "ui/startup/splash_window.h"

#include <QPainter>
#include <QPainterPath>

#include "core/app/app_state.h"
#include "core/app/installation_check.h"
#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "core/installation/season.h"
#include "core/installation/sound_check.h"
#include "core/platform/dates.h"
#include "ui/admin/school_care_window.h"

namespace numora {

SplashPicture::SplashPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("splashPicture"));
  setAccessibleName(QStringLiteral("ヌモラ"));
}

void SplashPicture::paintEvent(QPaintEvent* /*event*/) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect();
  // Every size follows the widget's height, with one unit a hundredth of it, so the picture keeps
  // its proportions at any size.
  const double unit = r.height() / 100.0;

  // A white card with a soft border.
  p.setPen(QPen(QColor(60, 90, 160), unit * 0.8));
  p.setBrush(Qt::white);
  p.drawRoundedRect(r.adjusted(unit, unit, -unit, -unit), unit * 6, unit * 6);

  // A row of number tiles: the divisors of 12 highlighted, as on the drill's board.
  const int tiles = 12;
  // The twelve tiles share the width left after a margin of 8 units on each side: at 960 × 540,
  // unit is 5.4 and tileW is (960 − 86.4) / 12 ≈ 72.8.
  const double tileW = (r.width() - unit * 16) / tiles;
  const double tileTop = r.height() * 0.66;
  QFont tileFont = font();
  tileFont.setPixelSize(static_cast<int>(tileW * 0.42));
  tileFont.setBold(true);
  p.setFont(tileFont);
  for (int i = 0; i < tiles; ++i) {
    const int number = i + 1;
    // This lights 1, 2, 3, 4, 6 and 12.
    const bool divisor = 12 % number == 0;
    // Each tile is 88% of its slot and is moved in by 6%, so the gaps between tiles are even.
    const QRectF tile(unit * 8 + i * tileW + tileW * 0.06, tileTop, tileW * 0.88, tileW * 0.88);
    p.setPen(QPen(QColor(80, 80, 80), unit * 0.3));
    p.setBrush(divisor ? QColor(255, 200, 80) : QColor(230, 236, 246));
    p.drawRoundedRect(tile, tileW * 0.12, tileW * 0.12);
    p.setPen(QColor(40, 40, 40));
    p.drawText(tile, Qt::AlignCenter, QString::number(number));
  }

  // The title.
  QFont title = font();
  title.setPixelSize(static_cast<int>(r.height() * 0.34));
  title.setBold(true);
  p.setFont(title);
  const QRectF titleRect(0, r.height() * 0.08, r.width(), r.height() * 0.52);
  p.setPen(QColor(200, 210, 230));
  // The title is drawn twice: first in a pale colour, offset by 0.8 units down and right as a
  // shadow, then in blue over it.
  p.drawText(titleRect.translated(unit * 0.8, unit * 0.8), Qt::AlignCenter,
             QStringLiteral("ヌモラ"));
  p.setPen(QColor(30, 70, 160));
  p.drawText(titleRect, Qt::AlignCenter, QStringLiteral("ヌモラ"));
}

SplashWindow::SplashWindow(AppContext& ctx) : ctx_(ctx) {
  setObjectName(QStringLiteral("splashWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("ヌモラ"));

  picture_ = new SplashPicture(this);
  place(picture_, 2880, 1440, 9600, 5400);

  waitLabel_ = new QLabel(QStringLiteral("Just a moment, please."), this);
  waitLabel_->setObjectName(QStringLiteral("waitLabel"));
  waitLabel_->setAlignment(Qt::AlignCenter);
  place(waitLabel_, 2880, 7320, 9600, 900);
  setFontPoints(waitLabel_, 24, true);

  dateLabel_ = new QLabel(this);
  dateLabel_->setObjectName(QStringLiteral("dateLabel"));
  dateLabel_->setAlignment(Qt::AlignCenter);
  place(dateLabel_, 2880, 8520, 9600, 900);
  setFontPoints(dateLabel_, 22, true);

  setUpTimer_ = new QTimer(this);
  setUpTimer_->setObjectName(QStringLiteral("setUpTimer"));
  setUpTimer_->setInterval(100);
  setUpTimer_->setSingleShot(true);
  connect(setUpTimer_, &QTimer::timeout, this, &SplashWindow::runSetUp);
}

void SplashWindow::begin() {
  Services& services = ctx_.services;
  AppState& state = ctx_.state;
  // The generator is seeded before anything in the start-up uses it.
  services.random.Seed(services.clock.Timer());
  const double now = services.clock.Now();
  dateLabel_->setText(QString::fromStdString(FormatEraDate(now)));
  SetSeasonColour(state.installation, now);
  setBackColour(state.installation.seasonColour);
  showOnWholeScreen();
  state.installation.developmentLayout = DevelopmentLayoutFor(state.installation.programFolder);
  // The set-up is the timer's queued step: the window paints with its date and colour when the
  // event loop runs, before the tick reads any file.
  setUpTimer_->start();
}

void SplashWindow::runSetUp() {
  // Stopping the timer means a direct call also cancels a pending tick, so the set-up cannot run
  // twice.
  setUpTimer_->stop();
  const Result<std::string> setUp =
      SetUpPathsAndSettings(ctx_.state, ctx_.state.installation.programFolder);
  // On failure the name selection screen is never opened and the program ends with code 1.
  if (!setUp) {
    ctx_.windowHost.showMessage("注意", setUp.failure().message);
    ctx_.windowHost.endProgram(1);
    return;
  }
  std::string notice = setUp.value();
  // The password and the sound files are checked once here; the sounds reported are not played.
  std::string checks = StartUpChecksNotice(ctx_.state.installation, ctx_.state.sound);
  // Before a pupil plays: whether this account can store runs, and whether the clock is behind.
  if (const std::string results = ResultsStartUpNotice(ctx_.state.installation, ctx_.services);
      !results.empty()) {
    // Parts are joined with a blank line only when both sides have text: "A", "B" and "C" give
    // "A\n\nB\n\nC", while an empty middle part gives "A\n\nC".
    checks += (checks.empty() ? "" : "\n\n") + results;
  }
  if (!checks.empty()) {
    notice += (notice.empty() ? "" : "\n\n") + checks;
  }
  if (!notice.empty()) {
    ctx_.windowHost.showMessage("注意", notice);
  }
  // The name selection screen opens before the splash closes; with WA_DeleteOnClose, close() also
  // deletes the splash.
  ShowNameSelection(ctx_);
  if (ctx_.automaticBackups) {
    StartAutomaticBackup(ctx_.state.installation, ctx_.services.clock.Now());
  }
  close();
}

SplashWindow* ShowSplash(AppContext& ctx) {
  auto* splash = new SplashWindow(ctx);
  // It is registered before begin, so other code can find and close the splash while it is up.
  ctx.splash = splash;
  splash->begin();
  return splash;
}

}  // namespace numora
