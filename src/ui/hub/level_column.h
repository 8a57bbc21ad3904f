#pragma once

// One level's column of the hub: number and name, start button, over-practice notice, the heads
// and the pupil's figures for today and for all time, the recent-period line, the score list and
// the target line. The controls lie on the hub's form itself (the form canvas places and scales
// them, and the keyboard's Tab order runs through them column by column); the column creates,
// places and fills them. Each is named by its role with the level's number ("startButton2"), and
// the column itself is "levelColumn2".

#include <QLabel>
#include <QObject>
#include <QString>

#include "core/hub/score_lists.h"

class QLineEdit;
class QListWidget;
class QKeyEvent;
class QMouseEvent;
class QPushButton;

namespace numora {

class FormWidget;

// A label that reports clicks (the level names start a drill when clicked).
class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class LevelColumn : public QObject {
  Q_OBJECT

 public:
  // Creates the controls of the level on the form; the name is the level's name.
  LevelColumn(FormWidget& form, int level, const QString& name);

  // Places the column at left (twips from the form's left edge) with the given width.
  void place(double left, double width);

  void setStartEnabled(bool enabled);
  bool startEnabled() const;
  // The start button as the over-practice rule leaves it, with "やりすぎ禁止" over it when the
  // level is over-practised.
  void showAvailability(bool enabled, bool overPractised);
  // The heads above the figures: the level number when built, "今日" and "今まで" once a list
  // was built.
  void showListHeads();
  void setFigures(const QString& today, const QString& allTime);
  void setRecentLine(const QString& text);
  void setTargetLine(const QString& text);
  // The grey background of the recent-period and target lines, set on every refresh.
  void greyLines();

  // The score list: shown, emptied, hidden while lists are rebuilt.
  void showList(const ScoreList& list);
  void clearList();
  void setListVisible(bool visible);
  // The keys Up, Down, Page Up, Page Down, Home and End scroll the list's lines by a line, a page
  // or to either end; true when the key was one of them.
  bool scrollListByKey(const QKeyEvent* key);
  QListWidget* list() const { return list_; }
  QPushButton* startButton() const { return start_; }

 signals:
  void startPressed();  // the start button
  void namePressed();   // the level's name

 private:
  FormWidget& form_;
  QLabel* number_;
  ClickLabel* name_;
  QPushButton* start_;
  QLineEdit* notice_;
  QLabel* todayHead_;
  QLabel* allTimeHead_;
  QLabel* todayFigures_;
  QLabel* allTimeFigures_;
  QLabel* recent_;
  QListWidget* list_;
  QLabel* target_;
};

}  // namespace numora
