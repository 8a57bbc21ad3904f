/*
 * Builds and runs one level's column on the hub form. The constructor creates every control as a
 * child of the form, in Tab order, and connects the start button and the clickable name to the
 * column's own signals. place() lays the controls out in rows from twip positions. The other
 * methods fill or toggle single controls as the hub refreshes. The start button and the
 * over-practice notice share one rectangle, and showAvailability decides which of them is on top.
 * A file-local accessibility factory, installed once, gives each level name a press action that
 * emits the same clicked signal as a mouse click.
 */
#include "ui/hub/level_column.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>

#include "core/app/pupil_screen_texts.h"
#include "ui/common/form_widget.h"
#include "ui/hub/hub_layout.h"

namespace numora {

namespace {

constexpr unsigned kLightGrey = 0xE0E0E0;
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kRed = 0x0000FF;

// std::lround rounds halves away from zero, so 2.5 twips becomes 3 and 2.4 becomes 2.
int Round(double twips) {
  return static_cast<int>(std::lround(twips));
}

// What assistive tools see of a level name: a label showing its text that can be pressed like
// a click on it, since it starts a drill too.
class ClickLabelAccessible : public QAccessibleWidget {
 public:
  explicit ClickLabelAccessible(ClickLabel* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  // With no accessible name set, the label's visible text is its name, so a reader announces the
  // level's name.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      return static_cast<const ClickLabel*>(widget())->text();
    }
    return QAccessibleWidget::text(t);
  }
  // The press action is offered only while the label is enabled, matching the check in doAction.
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled()) {
      names.prepend(pressAction());
    }
    return names;
  }
  void doAction(const QString& actionName) override {
    // Pressing through assistive tools emits the same clicked() signal as a mouse release, so the
    // column reacts identically to either.
    if (actionName == pressAction() && widget()->isEnabled()) {
      emit static_cast<ClickLabel*>(widget())->clicked();
      return;
    }
    QAccessibleWidget::doAction(actionName);
  }
};

// Returning nullptr for any other class leaves other widgets with the interfaces Qt would
// otherwise give them.
QAccessibleInterface* ClickLabelAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String(ClickLabel::staticMetaObject.className())) {
    if (auto* label = qobject_cast<ClickLabel*>(object)) {
      return new ClickLabelAccessible(label);
    }
  }
  return nullptr;
}

}  // namespace

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A click counts only when the left button is released inside the label, so pressing and then
  // dragging off the name cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

LevelColumn::LevelColumn(FormWidget& form, int level, const QString& name)
    : QObject(&form), form_(form) {
  // The level names are pressable for assistive tools too (installed once per program).
  static const bool clickLabelsAccessible = [] {
    QAccessible::installFactory(ClickLabelAccessibleFactory);
    return true;
  }();
  Q_UNUSED(clickLabelsAccessible);
  setObjectName(Indexed("levelColumn", level));
  // Created in this order, which is the order Tab takes through a column; each named by its role
  // and the level's number.
  auto make = [level](auto* w, const char* role) {
    w->setObjectName(Indexed(role, level));
    w->setVisible(true);
    return w;
  };
  auto centred = [&](const char* role, double points) {
    auto* l = make(new QLabel(&form), role);
    l->setAlignment(Qt::AlignCenter);
    form.setFontPoints(l, points);
    return l;
  };
  number_ = make(new QLabel(&form), "levelNumber");
  number_->setAlignment(Qt::AlignCenter);
  form.setFontPoints(number_, 14, true);
  // The level number is shown here and, until showListHeads runs, in both heads.
  number_->setText(QString::number(level));
  name_ = make(new ClickLabel(&form), "levelName");
  name_->setCursor(Qt::PointingHandCursor);
  form.setFontPoints(name_, 14, true);
  name_->setText(name);
  name_->setToolTip(name);
  start_ = make(new QPushButton(&form), "startButton");
  start_->setToolTip(QString::fromUtf8(kStartTip));
  form.setFontPoints(start_, 14, true);
  // The digit is the button's access key.
  start_->setText(QString::fromUtf8(kStartWord) + QStringLiteral("(&%1)").arg(level));
  // Read-only and without focus, the notice shows text but Tab never stops on it.
  notice_ = make(new QLineEdit(&form), "overPracticeNotice");
  notice_->setReadOnly(true);
  notice_->setAlignment(Qt::AlignCenter);
  notice_->setFocusPolicy(Qt::NoFocus);
  SetBackColour(notice_, kWhite);
  SetForeColour(notice_, kRed);
  form.setFontPoints(notice_, 14, true);
  // Hidden until showAvailability reports over-practice; place() puts it exactly over the start
  // button.
  notice_->setVisible(false);
  todayHead_ = centred("todayHead", 10);
  allTimeHead_ = centred("allTimeHead", 10);
  todayFigures_ = centred("todayFigures", 10);
  allTimeFigures_ = centred("allTimeFigures", 10);
  todayHead_->setText(QString::number(level));
  allTimeHead_->setText(QString::number(level));
  recent_ = centred("recentLine", 9);
  list_ = make(new QListWidget(&form), "scoreList");
  list_->setSortingEnabled(false);
  // Tab reaches a list and its keys scroll it (the hub does that); a click does what it did,
  // without taking the focus.
  list_->setFocusPolicy(Qt::TabFocus);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ShowLinesOnCells(list_);
  form.setFontPoints(list_, 10);
  // This colour stays until a ScoreList brings its own colour, because showList leaves the
  // background alone when none is given.
  SetBackColour(list_, kListTemplateColour);
  target_ = centred("targetLine", 9);

  connect(start_, &QPushButton::clicked, this, &LevelColumn::startPressed);
  connect(name_, &ClickLabel::clicked, this, &LevelColumn::namePressed);
}

// Rows stack downward from kColumnsTop, each starting where the one above ends. The width comes
// from rounding the right edge rather than the width, so columns side by side meet without gaps.
// For example, left 100.4 and width 200.2 give l 100 and full 201 (301 minus 100). half is 100, so
// the all-time cells get the remaining 101.
void LevelColumn::place(double left, double width) {
  using namespace hub_layout;
  const int rowName = Round(kColumnsTop);
  const int rowStart = rowName + kNameHeight;
  const int rowHead = rowStart + kStartHeight;
  const int rowFigures = rowHead + kHeadHeight;
  const int rowRecent = rowFigures + kFiguresHeight;
  const int rowList = rowRecent + kRecentHeight;
  const int rowTarget = rowList + kListHeight;
  const int l = Round(left);
  const int full = Round(left + width) - l;
  const int half = Round(width / 2);
  form_.place(number_, l, rowName, Round(kNumberShare * width), kNameHeight);
  form_.place(name_, Round(left + kNumberShare * width), rowName, Round(kNameShare * width),
              kNameHeight);
  form_.place(start_, l, rowStart, full, kStartHeight);
  // Same rectangle as the start button; which one shows depends on showAvailability raising and
  // showing the notice.
  form_.place(notice_, l, rowStart, full, kStartHeight);
  form_.place(todayHead_, l, rowHead, half, kHeadHeight);
  form_.place(allTimeHead_, l + half, rowHead, full - half, kHeadHeight);
  form_.place(todayFigures_, l, rowFigures, half, kFiguresHeight);
  form_.place(allTimeFigures_, l + half, rowFigures, full - half, kFiguresHeight);
  form_.place(recent_, l, rowRecent, full, kRecentHeight);
  form_.place(list_, l, rowList, full, kListHeight);
  form_.place(target_, l, rowTarget, full, kTargetHeight);
}

void LevelColumn::setStartEnabled(bool enabled) {
  start_->setEnabled(enabled);
}

bool LevelColumn::startEnabled() const {
  return start_->isEnabled();
}

// The button's enabled state is set either way; the notice only covers it, so a disabled button
// stays underneath.
void LevelColumn::showAvailability(bool enabled, bool overPractised) {
  start_->setEnabled(enabled);
  if (overPractised) {
    notice_->setText(QString::fromUtf8(kOverPracticeText));
    // raise() puts the notice above the start button, which shares its rectangle.
    notice_->raise();
    notice_->setVisible(true);
  } else {
    notice_->setVisible(false);
  }
}

void LevelColumn::showListHeads() {
  todayHead_->setText(QString::fromUtf8(kTodayHead));
  allTimeHead_->setText(QString::fromUtf8(kAllTimeHead));
}

void LevelColumn::setFigures(const QString& today, const QString& allTime) {
  allTimeFigures_->setText(allTime);
  todayFigures_->setText(today);
}

void LevelColumn::setRecentLine(const QString& text) {
  recent_->setText(text);
}

void LevelColumn::setTargetLine(const QString& text) {
  target_->setText(text);
}

void LevelColumn::greyLines() {
  SetBackColour(target_, kLightGrey);
  SetBackColour(recent_, kLightGrey);
}

void LevelColumn::showList(const ScoreList& list) {
  // Replaces every line; the previous lines and their item data are discarded.
  list_->clear();
  // Each line keeps the pupil of its row as item data.
  for (const ScoreRow& row : list.rows) {
    auto* item = new QListWidgetItem(ToQt(row.text));
    // The row's pupil is stored under Qt::UserRole so a line can be traced back to its pupil.
    item->setData(Qt::UserRole, row.pupil);
    list_->addItem(item);
  }
  if (list.colour.has_value()) {
    SetBackColour(list_, *list.colour);
  }
  // Indexes outside the list, such as -1 or one at or past count(), leave the scroll position
  // where clear() left it.
  if (list.scrollTo >= 0 && list.scrollTo < list_->count()) {
    list_->scrollToItem(list_->item(list.scrollTo), QAbstractItemView::PositionAtTop);
  }
  // No line is selected or current afterwards, so the list never shows a highlighted row.
  list_->clearSelection();
  list_->setCurrentRow(-1);
}

// Empties the lines only; the background colour stays as last set.
void LevelColumn::clearList() {
  list_->clear();
}

void LevelColumn::setListVisible(bool visible) {
  list_->setVisible(visible);
}

bool LevelColumn::scrollListByKey(const QKeyEvent* key) {
  // The keys scroll the lines by a line, a page or to either end; they neither select a line nor
  // move a current line, which the lists never show.
  QScrollBar* bar = list_->verticalScrollBar();
  // Each key moves the vertical scroll bar, not the selection. Any other key returns false so the
  // caller can handle it.
  switch (key->key()) {
    case Qt::Key_Up:
      bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
      return true;
    case Qt::Key_Down:
      bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return true;
    case Qt::Key_PageUp:
      bar->triggerAction(QAbstractSlider::SliderPageStepSub);
      return true;
    case Qt::Key_PageDown:
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      return true;
    case Qt::Key_Home:
      bar->triggerAction(QAbstractSlider::SliderToMinimum);
      return true;
    case Qt::Key_End:
      bar->triggerAction(QAbstractSlider::SliderToMaximum);
      return true;
    default:
      return false;
  }
}

}  // namespace numora
