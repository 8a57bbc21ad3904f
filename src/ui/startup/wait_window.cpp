/*
 * Shows a small frameless "please wait" panel that stays on top, centred on the screen and sized
 * from a 1024 × 768 canvas scaled to the screen. ShowWaitWindow reuses the registered window or
 * creates one, then places, shows and paints it. UnloadWaitWindow closes it and clears the
 * registration. UnloadAllWindows closes each registered window that is not null.
 */
#include "ui/startup/wait_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "ui/common/form_widget.h"

namespace numora {

namespace {
constexpr unsigned kWaitBackground = 0x804000;  // dark blue
constexpr unsigned kWhite = 0xFFFFFF;
// Size on the 1024 × 768 canvas, in pixels, and the label's font.
constexpr int kWidth = 400;
constexpr int kHeight = 96;
constexpr int kFontPixels = 26;
}  // namespace

WaitWindow::WaitWindow() {
  setObjectName(QStringLiteral("waitWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setWindowTitle(QStringLiteral("ヌモラ"));
  SetFormFont(this);
  SetBackColour(this, kWaitBackground);
  waitLabel_ = new QLabel(QStringLiteral("Just a moment, please."), this);
  waitLabel_->setObjectName(QStringLiteral("waitLabel"));
  waitLabel_->setAlignment(Qt::AlignCenter);
  SetForeColour(waitLabel_, kWhite);
  placeOnScreen();
}

void WaitWindow::placeOnScreen() {
  const QScreen* onScreen = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  // With no screen at all, the canvas size itself is used, so the scale is 1.
  const QRect area = onScreen != nullptr ? onScreen->geometry() : QRect(0, 0, 1024, 768);
  // The smaller ratio keeps the panel in proportion, with a floor of 0.25: at 1920 × 1080 the
  // scale is min(1.875, 1.406) = 1.406, which gives 563 × 135 pixels and a 37-pixel font.
  const double scale = std::max(0.25, std::min(area.width() / 1024.0, area.height() / 768.0));
  const QSize size(static_cast<int>(std::lround(kWidth * scale)),
                   static_cast<int>(std::lround(kHeight * scale)));
  setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
  // The label fills the whole window, so its centred text sits in the middle of the panel.
  waitLabel_->setGeometry(rect());
  QFont font = waitLabel_->font();
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(kFontPixels * scale))));
  font.setBold(true);
  waitLabel_->setFont(font);
}

void ShowWaitWindow(AppContext& ctx) {
  auto* wait = qobject_cast<WaitWindow*>(ctx.waitWindow.data());
  if (wait == nullptr) {
    wait = new WaitWindow;
    ctx.waitWindow = wait;
  }
  // It is placed again on every show, so a reused window follows the screen it is on now.
  wait->placeOnScreen();
  wait->show();
  wait->raise();
  // Painted at once where the window is on the screen already; otherwise as soon as the event
  // loop runs.
  wait->repaint();
}

void UnloadWaitWindow(AppContext& ctx) {
  if (ctx.waitWindow) {
    ctx.waitWindow->close();
  }
  // The registration is cleared even when nothing was open; the window was created with
  // WA_DeleteOnClose, so close() deletes it.
  ctx.waitWindow = nullptr;
}

void UnloadAllWindows(AppContext& ctx) {
  for (QWidget* w :
       {ctx.schoolCare.data(), ctx.classOverview.data(), ctx.resultsBrowser.data(),
        ctx.standardsEditor.data(), ctx.evaluation.data(), ctx.drill.data(), ctx.hub.data(),
        ctx.nameSelection.data(), ctx.waitWindow.data(), ctx.splash.data()}) {
    // Null entries are skipped; each remaining window is asked to close.
    if (w != nullptr) {
      w->close();
    }
  }
}

}  // namespace numora
