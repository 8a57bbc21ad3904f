#pragma once

// The drill window's status panel along the top of the screen: title, pupil, school,
// level and problems remaining; the elapsed time, minutes since the pupil started and today's run
// numbers; the time bar with the target and minimum times; and the three rows of countdown
// squares.

#include <QFrame>
#include <string>
#include <vector>

#include "core/drill/drill_run.h"
#include "ui/common/form_widget.h"
#include "ui/drill/drill_layout.h"

class QLabel;

namespace numora {

// A label of the drill window made from its layout entry, placed on form inside parent. With an
// index, the label is one of a repeated role, its name the role followed by the index
// ("statusWord2").
QLabel* MakeLabel(FormWidget& form, QWidget* parent, const drill_layout::LabelSpec& spec,
                  int index = -1);

class DrillStatusPanel : public QFrame {
  Q_OBJECT

 public:
  // Creates the panel and its controls on form, laid out from drill_layout.h.
  explicit DrillStatusPanel(FormWidget& form);

  // Width of the whole time bar, in twips: the bar's scale is worked out from it.
  int timeBarWidth() const;
  // The first line and the run numbers shown when a run starts.
  void showRunHeader(const std::string& title, double titlePoints, const std::string& pupilName,
                     const std::string& schoolName);
  void showLevelName(const std::string& levelName);
  void showRunNumbers(double todayRunNumber);
  void showLevelRunNumber(double levelRunNumber);
  void showMinutes(int minutes);
  void showRemaining(int problems);
  // A timed level starts with an empty bar and its target and minimum marks (twips).
  void resetTimeBar(double targetWidth, double minimumWidth);
  void showElapsed(int seconds);
  void setElapsedBar(double width);  // twips
  void fillElapsedBar();
  void hideSquares(const CountdownSquares& squares);

 private:
  QLabel* addLabel(const drill_layout::LabelSpec& spec, int index = -1);
  QFrame* addShape(const QString& role, unsigned colour, const drill_layout::Rect& r);
  void createSquares();
  void setBarWidth(QFrame* shape, double width);

  FormWidget& form_;
  QLabel* titleLabel_ = nullptr;           // title
  QLabel* pupilNameLabel_ = nullptr;       // pupil name
  QLabel* schoolNameLabel_ = nullptr;      // school name
  QLabel* levelNameLabel_ = nullptr;       // level name
  QLabel* remainingCaption_ = nullptr;     // "残り"
  QLabel* remainingLabel_ = nullptr;       // problems remaining
  QLabel* problemsCaption_ = nullptr;      // "問"
  QLabel* timeCaption_ = nullptr;          // "タイム"
  QLabel* elapsedLabel_ = nullptr;         // elapsed seconds
  QLabel* minutesLabel_ = nullptr;         // minutes since the pupil started
  QLabel* todayRunNumberLabel_ = nullptr;  // run number today over all levels
  QLabel* levelRunNumberLabel_ = nullptr;  // run number today on this level
  std::vector<QLabel*> statusWords_;  // 0..5: "起動後", "分", "本日", "回目", "このレベル", "回目"
  std::vector<QLabel*> squareCaptions_;  // "Best", "YourBest", "Pass"
  QFrame* timeBar_ = nullptr;            // the whole bar (white)
  QFrame* minimumBar_ = nullptr;         // minimum time (light green)
  QFrame* targetBar_ = nullptr;          // target time (green)
  QFrame* elapsedBar_ = nullptr;         // elapsed time (blue)
  QFrame* redBar_ = nullptr;             // red, width 0
  QFrame* limitMark_ = nullptr;          // short red bar at the end of the time limit
  std::vector<QFrame*> squareFrames_;    // countdown squares 10..39
};

}  // namespace numora
