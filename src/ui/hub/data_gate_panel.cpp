#include "ui/hub/data_gate_panel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/admin/data_gate.h"
#include "core/admin/standards_editor.h"
#include "ui/common/form_widget.h"

namespace numora {

namespace {

constexpr unsigned kGateGreen = 0x00C000;
constexpr unsigned kWhite = 0xFFFFFF;

}  // namespace

DataGatePanel::DataGatePanel(FormWidget& form, AppContext& ctx) : QFrame(&form), ctx_(ctx) {
  setObjectName(QStringLiteral("gatePanel"));
  SetBackColour(this, kGateGreen);
  setFrameShape(QFrame::Box);

  passwordLabel_ = new QLabel(QStringLiteral("データ変更パスワード"), this);
  passwordLabel_->setObjectName(QStringLiteral("passwordLabel"));
  form.place(passwordLabel_, 500, 400, 6000, 450);
  form.setFontPoints(passwordLabel_, 14, true);
  SetForeColour(passwordLabel_, kWhite);

  passwordEntry_ = new QLineEdit(this);
  passwordEntry_->setObjectName(QStringLiteral("passwordEntry"));
  passwordEntry_->setEchoMode(QLineEdit::Password);
  // Every typed character shows as "*".
  passwordEntry_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  passwordEntry_->setAccessibleName(QStringLiteral("データ変更パスワード"));
  form.place(passwordEntry_, 500, 950, 6000, 500);
  form.setFontPoints(passwordEntry_, 14);

  auto button = [&](const char* role, const QString& text, int left, int top, int width) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(role));
    form.place(b, left, top, width, 700);
    form.setFontPoints(b, 12, true);
    return b;
  };
  browserButton_ = button("browserButton", QStringLiteral("データ変更"), 500, 1750, 2900);
  editorButton_ = button("editorButton", QStringLiteral("合格タイムデータ変更"), 3600, 1750, 2900);
  overviewButton_ = button("overviewButton", QStringLiteral("学級の様子"), 500, 2650, 2900);
  schoolCareButton_ =
      button("schoolCareButton", QStringLiteral("名簿とバックアップ"), 3600, 2650, 2900);
  backButton_ = button("gateBackButton", QStringLiteral("戻る"), 2050, 3550, 2900);
  connect(browserButton_, &QPushButton::clicked, this, [this] { openChosenWindow(0); });
  connect(editorButton_, &QPushButton::clicked, this, [this] { openChosenWindow(1); });
  connect(overviewButton_, &QPushButton::clicked, this, [this] { openChosenWindow(2); });
  connect(schoolCareButton_, &QPushButton::clicked, this, [this] { openChosenWindow(3); });
  connect(backButton_, &QPushButton::clicked, this, [this] { closePanel(); });
  // Enter after the password moves on to the first of the windows' buttons rather than
  // pressing one: the panel offers equal destinations, and guessing one would open a window
  // the teacher did not choose. From there Enter (or Space) opens the results browser, and one
  // Tab reaches the standards editor's button.
  // The key is taken here, so that it does not also reach the form, whose Enter presses the
  // button that has the focus by then.
  passwordEntry_->installEventFilter(this);
  setVisible(false);
}

bool DataGatePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == passwordEntry_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      browserButton_->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

void DataGatePanel::open() {
  setVisible(true);
  raise();
  passwordEntry_->setFocus();
}

void DataGatePanel::closePanel() {
  setVisible(false);
}

void DataGatePanel::openChosenWindow(int choice) {
  // The core decides: only a teacher with the installation's password (or its hash) passes.
  const DataGateDecision decision = DecideDataGate(
      ctx_.state.session.pupilName, ctx_.state.installation, passwordEntry_->text().toStdString());
  if (decision != DataGateDecision::kOpen) {
    ctx_.windowHost.showMessage(kNoticeTitle, DataGateRefusal(decision));
    return;
  }
  if (choice == 0) {
    ShowResultsBrowser(ctx_);
  } else if (choice == 1) {
    ShowStandardsEditor(ctx_);
  } else if (choice == 2) {
    ShowClassOverview(ctx_);
  } else {
    ShowSchoolCare(ctx_);
  }
  emit windowOpened();
}

}  // namespace numora
