#pragma once

// The hub's data-change gate: a green panel where a teacher types the data-change
// password and chooses the results browser, the level standards editor, the class overview or the
// school's care (class lists, the new school year, backups), which then take the hub's place.

#include <QFrame>

#include "ui/common/app_context.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace numora {

class FormWidget;

class DataGatePanel : public QFrame {
  Q_OBJECT

 public:
  // Builds the hidden panel inside the form; the form places it.
  DataGatePanel(FormWidget& form, AppContext& ctx);

  // "データ処理": shows the panel in front of everything else, the password entry focused.
  void open();
  // "戻る": hides the panel (the typed text stays).
  void closePanel();
  // "データ変更" (0), "合格タイムデータ変更" (1), "学級の様子" (2) or "名簿とバックアップ" (3):
  // checks the password, then opens the chosen window and unloads the hub. A wrong password is told
  // and the typed text stays.
  void openChosenWindow(int choice);

 signals:
  // The chosen window is open: the hub is to be unloaded.
  void windowOpened();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppContext& ctx_;
  QLabel* passwordLabel_ = nullptr;
  QLineEdit* passwordEntry_ = nullptr;
  QPushButton* browserButton_ = nullptr;     // "データ変更"
  QPushButton* editorButton_ = nullptr;      // "合格タイムデータ変更"
  QPushButton* overviewButton_ = nullptr;    // "学級の様子"
  QPushButton* schoolCareButton_ = nullptr;  // "名簿とバックアップ"
  QPushButton* backButton_ = nullptr;  // "戻る", named "gateBackButton" beside the hub's own
};

}  // namespace numora
