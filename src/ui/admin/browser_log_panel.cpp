/*
 * Builds the correction-log panel, hidden and laid out by role, and shows it over the list when
 * showLines fills it. Closing is left to the owner: the button and Escape both emit closeRequested
 * instead of hiding the panel.
 */
#include "ui/admin/browser_log_panel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "core/admin/correction_log.h"
#include "ui/admin/browser_layout.h"
#include "ui/common/form_widget.h"

namespace numora {

namespace {

constexpr unsigned kLogColour = 0xF0FFF0;  // very light green
constexpr unsigned kWhite = 0xFFFFFF;

}  // namespace

BrowserLogPanel::BrowserLogPanel(FormWidget& form, QWidget* parent) : QFrame(parent) {
  using browser_layout::Lay;
  SetBackColour(this, kLogColour);
  setFrameShape(QFrame::Box);
  Lay(form, this, "logPanel");
  heading_ = new QLabel(QString::fromUtf8(kCorrectionLogHeading), this);
  heading_->setWordWrap(true);
  Lay(form, heading_, "logHeading");
  lines_ = new QListWidget(this);
  lines_->setAccessibleName(QStringLiteral("修正記録"));
  // A long line wraps rather than running out of sight.
  lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lines_->setWordWrap(true);
  lines_->setTextElideMode(Qt::ElideNone);
  lines_->setResizeMode(QListView::Adjust);
  lines_->setSpacing(2);
  lines_->setSelectionMode(QAbstractItemView::SingleSelection);
  SetBackColour(lines_, kWhite);
  Lay(form, lines_, "logList");
  closeButton_ = new QPushButton(QStringLiteral("一覧にもどる"), this);
  Lay(form, closeButton_, "logCloseButton");
  connect(closeButton_, &QPushButton::clicked, this, &BrowserLogPanel::closeRequested);
  setVisible(false);
}

void BrowserLogPanel::showLines(const std::vector<std::string>& lines, const std::string& noLog) {
  // Refills the list from scratch; with no lines the note becomes the only item, so row 0 always
  // exists for the current row and for focus.
  lines_->clear();
  for (const std::string& line : lines) {
    lines_->addItem(ToQt(line));
  }
  if (lines.empty()) {
    lines_->addItem(ToQt(noLog));
  }
  lines_->setCurrentRow(0);
  raise();
  setVisible(true);
  lines_->setFocus();
}

void BrowserLogPanel::keyPressEvent(QKeyEvent* event) {
  // Escape is turned into the same request as the close button; any other key goes on to QFrame.
  if (event->key() == Qt::Key_Escape) {
    emit closeRequested();
    return;
  }
  QFrame::keyPressEvent(event);
}

}  // namespace numora
