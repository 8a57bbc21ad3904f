/*
 * Builds the edit panel's controls on the form with browser_layout::Lay, each named by its role,
 * and keeps the panel hidden until showRecord fills it in and shows it. The chooser's items carry
 * pupil numbers as item data. chosenPupil reads the number from an exactly matching item or parses
 * typed text, and every text change refreshes the grade label. The time scroll bar writes the time
 * box, but not while settingTime_ is set by showRecord.
 */
#include "ui/admin/browser_edit_panel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "ui/admin/browser_layout.h"
#include "ui/common/form_widget.h"

namespace numora {

namespace {

constexpr unsigned kEditColour = 0xC0FFFF;  // light yellow

}  // namespace

BrowserEditPanel::BrowserEditPanel(FormWidget& form, QWidget* parent, const RosterTables& roster)
    : QFrame(parent), roster_(roster) {
  using browser_layout::Lay;
  SetBackColour(this, kEditColour);
  setFrameShape(QFrame::Box);
  Lay(form, this, "editPanel");
  // Each helper creates the widget as a child of the panel and places it by role; the returned
  // pointer is kept only where the panel changes the widget later.
  auto label = [this, &form](const char* role, const QString& text) {
    auto* l = new QLabel(text, this);
    Lay(form, l, role);
    return l;
  };
  auto button = [this, &form](const char* role, const QString& text) {
    auto* b = new QPushButton(text, this);
    Lay(form, b, role);
    return b;
  };
  label("recordCaption", QStringLiteral("記録番号"));
  recordLabel_ = label("recordLabel", QString());
  levelLabel_ = label("levelLabel", QString());
  dateLabel_ = label("dateLabel", QString());
  pupilChooser_ = new QComboBox(this);
  // The chooser is editable so the teacher can type a pupil; NoInsert keeps typed text from
  // becoming an item, so the items stay exactly the choices given.
  pupilChooser_->setEditable(true);
  pupilChooser_->setInsertPolicy(QComboBox::NoInsert);
  pupilChooser_->setMaxVisibleItems(20);
  pupilChooser_->setAccessibleName(QStringLiteral("番号 /  名前"));
  Lay(form, pupilChooser_, "pupilChooser");
  // This fires both when an item is chosen and when text is typed, so the grade follows every
  // keystroke; setChoices and showRecord block it while they set the text themselves.
  connect(pupilChooser_, &QComboBox::currentTextChanged, this,
          [this] { showGradeOfChosenPupil(); });
  gradeLabel_ = label("gradeLabel", QString());
  timeBox_ = new QLineEdit(this);
  timeBox_->setAccessibleName(QStringLiteral("時間（秒）"));
  timeBox_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Lay(form, timeBox_, "timeBox");
  label("secondsLabel", QStringLiteral("秒"));
  timeScrollBar_ = new QScrollBar(Qt::Vertical, this);
  timeScrollBar_->setAccessibleName(QStringLiteral("時間（秒）を変える"));
  timeScrollBar_->setRange(kBrowserScrollMin, kBrowserScrollMax);
  timeScrollBar_->setSingleStep(1);
  timeScrollBar_->setPageStep(10);
  Lay(form, timeScrollBar_, "timeScrollBar");
  connect(timeScrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
    // Only the teacher's moves write the time: a stored time beyond the bar's range (99999)
    // stays in the box when the panel opens.
    if (!settingTime_) {
      timeBox_->setText(QString::number(value));
    }
  });
  changeButton_ = button("changeButton", QStringLiteral("変更して記録"));
  // Both buttons stay disabled until showRecord opens a record, so no change or deletion can be
  // asked for while no record is shown.
  changeButton_->setEnabled(false);
  connect(changeButton_, &QPushButton::clicked, this, [this] { emit changeRequested(); });
  deleteButton_ = button("deleteButton", QStringLiteral("消去"));
  deleteButton_->setEnabled(false);
  connect(deleteButton_, &QPushButton::clicked, this, [this] { emit deleteRequested(); });
  // Cancel only hides the panel; the record's figures stay in the controls until the next
  // showRecord.
  connect(button("cancelButton", QStringLiteral("キャンセル")), &QPushButton::clicked, this,
          [this] { setVisible(false); });
  setVisible(false);
}

void BrowserEditPanel::setChoices(const std::vector<PupilChoice>& choices) {
  // The typed text is saved first because clear() empties the edit text as well; it is put back
  // after the new items are added.
  const QString typed = pupilChooser_->currentText();
  {
    const QSignalBlocker block(pupilChooser_);
    pupilChooser_->clear();
    // Each item carries its pupil number: the chosen pupil is read from it, never from its text.
    for (const PupilChoice& choice : choices) {
      pupilChooser_->addItem(ToQt(choice.text), choice.pupil);
    }
    pupilChooser_->setEditText(typed);
  }
  // The list is measured again after each refill, because the longest item may have changed.
  widenChooserList();
}

void BrowserEditPanel::showRecord(const EditPanelFigures& figures) {
  changeButton_->setEnabled(true);
  deleteButton_->setEnabled(true);
  recordLabel_->setText(ToQt(figures.recordNumber));
  levelLabel_->setText(ToQt(figures.levelText));
  dateLabel_->setText(ToQt(figures.dateText));
  {
    const QSignalBlocker block(pupilChooser_);
    pupilChooser_->setEditText(ToQt(figures.chooserText));
  }
  gradeLabel_->setText(ToQt(figures.gradeText));
  settingTime_ = true;
  timeBox_->setText(ToQt(figures.timeText));
  timeScrollBar_->setValue(figures.scrollValue);
  settingTime_ = false;
  raise();
  setVisible(true);
}

Result<int16_t> BrowserEditPanel::chosenPupil() const {
  // Only an exact match of the whole text uses the item's data; text edited even one letter away
  // from an item goes to the parser instead.
  const int item = pupilChooser_->findText(pupilChooser_->currentText(), Qt::MatchExactly);
  if (item >= 0) {
    return static_cast<int16_t>(pupilChooser_->itemData(item).toInt());
  }
  // Typed by the teacher rather than chosen: the number before the "/" is the pupil.
  return PupilOfTypedChooserText(pupilChooser_->currentText().toStdString());
}

std::string BrowserEditPanel::timeText() const {
  return timeBox_->text().toStdString();
}

void BrowserEditPanel::showGradeOfChosenPupil() {
  const Result<int16_t> pupil = chosenPupil();
  // A text that names no pupil clears the grade rather than leaving the last one showing.
  gradeLabel_->setText(pupil ? ToQt(GradeOfPupil(roster_, pupil.value())) : QString());
}

void BrowserEditPanel::widenChooserList() {
  // The drop-down list is as wide as its longest item, so that every name shows whole.
  const QFontMetrics metrics(pupilChooser_->view()->font());
  int widest = 0;
  for (int i = 0; i < pupilChooser_->count(); ++i) {
    widest = std::max(widest, metrics.horizontalAdvance(pupilChooser_->itemText(i)));
  }
  // Allows 16 pixels of slack plus both frame edges; the scroll bar's width is added whether or
  // not the list scrolls.
  const int frame = 2 * pupilChooser_->view()->frameWidth() + 16;
  const int scrollBar = pupilChooser_->view()->verticalScrollBar()->sizeHint().width();
  // The list is never narrower than the combo box itself.
  pupilChooser_->view()->setMinimumWidth(
      std::max(pupilChooser_->width(), widest + frame + scrollBar));
}

}  // namespace numora
