/*
 * Builds the status strip along the top of the drill window from the layout specs: text labels, a
 * time bar of stacked coloured frames, and thirty countdown squares in three groups. The
 * constructor creates every widget once. After that, the show and set methods only change texts,
 * bar widths or square visibility. Bar widths are in twips and are rounded before the form resizes
 * the frame. MakeLabel is also the label maker for the drill area.
 */
#include "ui/drill/drill_status_panel.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

#include "core/platform/value.h"

namespace numora {

namespace layout = drill_layout;

namespace {

// Every value that is not right or centre, kLeft included, ends at the left, vertically centred
// return below.
Qt::Alignment AlignmentOf(layout::Align align) {
  switch (align) {
    case layout::Align::kRight:
      return Qt::AlignRight | Qt::AlignVCenter;
    case layout::Align::kCentre:
      return Qt::AlignCenter;
    case layout::Align::kLeft:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Fractional run numbers go through the core's FormatNumber, so they are written the way the core
// formats numbers.
QString Number(double n) {
  return ToQt(FormatNumber(n));
}

}  // namespace

// A negative index keeps the role as the object name. Otherwise the index is added, giving the
// layout's names such as statusWord3 or countdownSquare23.
QLabel* MakeLabel(FormWidget& form, QWidget* parent, const layout::LabelSpec& spec, int index) {
  auto* l = new QLabel(QString::fromUtf8(spec.text), parent);
  l->setObjectName(index < 0 ? QString::fromLatin1(spec.role) : Indexed(spec.role, index));
  l->setAlignment(AlignmentOf(spec.align));
  form.place(l, spec.left, spec.top, spec.width, spec.height);
  form.setFontPoints(l, spec.points, spec.bold);
  // The kPlain sentinel leaves the default text colour untouched.
  if (spec.colour != layout::kPlain) {
    SetForeColour(l, spec.colour);
  }
  return l;
}

DrillStatusPanel::DrillStatusPanel(FormWidget& form) : QFrame(&form), form_(form) {
  setObjectName(QStringLiteral("statusPanel"));
  SetBackColour(this, layout::kStatusColour);
  // The panel is the full form width and kStatusHeight (1620) twips tall, starting at the form's
  // top left.
  form_.place(this, 0, 0, layout::kFormWidth, layout::kStatusHeight);

  titleLabel_ = addLabel(layout::kTitle);
  pupilNameLabel_ = addLabel(layout::kPupilName);
  schoolNameLabel_ = addLabel(layout::kSchoolName);
  levelNameLabel_ = addLabel(layout::kLevelName);
  remainingCaption_ = addLabel(layout::kRemainingCaption);
  remainingLabel_ = addLabel(layout::kRemaining);
  problemsCaption_ = addLabel(layout::kProblemsCaption);
  timeCaption_ = addLabel(layout::kTimeCaption);
  elapsedLabel_ = addLabel(layout::kElapsed);
  // Index i names the words statusWord0 to statusWord5, from left to right.
  for (std::size_t i = 0; i < layout::kStatusWords.size(); ++i) {
    statusWords_.push_back(addLabel(layout::kStatusWords[i], static_cast<int>(i)));
  }
  minutesLabel_ = addLabel(layout::kMinutes);
  todayRunNumberLabel_ = addLabel(layout::kTodayRunNumber);
  levelRunNumberLabel_ = addLabel(layout::kLevelRunNumber);

  // The time bar, back to front, and the static red mark.
  const layout::Rect bar = layout::kTimeBar;
  // The coloured bars start zero wide at the bar's left edge and grow rightward through
  // setBarWidth.
  const layout::Rect empty{bar.left, bar.top, 0, bar.height};
  // Creation order is stacking order for sibling widgets. Each later frame paints over the earlier
  // ones: red over blue over green over light green over the white bar.
  timeBar_ = addShape(QStringLiteral("timeBar"), layout::kWhite, bar);
  timeBar_->setFrameShape(QFrame::Box);
  minimumBar_ = addShape(QStringLiteral("minimumBar"), layout::kLightGreen, empty);
  targetBar_ = addShape(QStringLiteral("targetBar"), layout::kGreen, empty);
  elapsedBar_ = addShape(QStringLiteral("elapsedBar"), layout::kBlue, empty);
  redBar_ = addShape(QStringLiteral("redBar"), layout::kRed, empty);
  limitMark_ = addShape(QStringLiteral("limitMark"), layout::kRed, layout::kLimitMark);
  createSquares();
}

QLabel* DrillStatusPanel::addLabel(const layout::LabelSpec& spec, int index) {
  return MakeLabel(form_, this, spec, index);
}

QFrame* DrillStatusPanel::addShape(const QString& role, unsigned colour, const layout::Rect& r) {
  auto* s = new QFrame(this);
  s->setObjectName(role);
  SetBackColour(s, colour);
  form_.place(s, r.left, r.top, r.width, r.height);
  return s;
}

void DrillStatusPanel::createSquares() {
  // Countdown squares 10..39 after their captions "Best", "YourBest" and "Pass".
  const layout::Rect bar = layout::kTimeBar;
  // The vector is indexed by square number, so the slots below kFirst stay null.
  squareFrames_.assign(CountdownSquares::kLast + 1, nullptr);
  squareCaptions_.clear();
  for (std::size_t g = 0; g < layout::kSquareGroups.size(); ++g) {
    const layout::SquareGroup& group = layout::kSquareGroups[g];
    const int groupLeft = layout::kSquaresLeft + static_cast<int>(g) * layout::kSquareGroupWidth;
    const layout::LabelSpec caption{group.captionRole,
                                    group.caption,
                                    groupLeft,
                                    bar.top - 60,
                                    layout::kSquareCaptionWidth,
                                    layout::kSquareCaptionHeight,
                                    layout::kSquareCaptionPoints,
                                    false,
                                    layout::Align::kRight,
                                    layout::kPlain};
    squareCaptions_.push_back(addLabel(caption));
    for (int k = 0; k < 10; ++k) {
      // Squares run 10 to 39, so group 1 with k = 3 is square 23.
      const int index = CountdownSquares::kFirst + static_cast<int>(g) * 10 + k;
      // Group 1 with k = 3 lies at 6600 + 2900 + 820 + 60 + 3 × 200 = 10980. Its top is 1140 +
      // (300 − 180) / 2 = 1200, which centres it on the bar.
      const layout::Rect square{
          groupLeft + layout::kSquareCaptionWidth + 60 + k * layout::kSquareStep,
          bar.top + (bar.height - layout::kSquareSize) / 2, layout::kSquareSize,
          layout::kSquareSize};
      QFrame* frame = addShape(Indexed("countdownSquare", index), group.colour, square);
      squareFrames_[static_cast<std::size_t>(index)] = frame;
    }
  }
}

// Read back from the form in twips, so it matches the units setBarWidth takes.
int DrillStatusPanel::timeBarWidth() const {
  return form_.twipRect(timeBar_).width();
}

void DrillStatusPanel::showRunHeader(const std::string& title, double titlePoints,
                                     const std::string& pupilName, const std::string& schoolName) {
  // The title's font size changes per run, so it is set before the text.
  form_.setFontPoints(titleLabel_, titlePoints, true);
  titleLabel_->setText(ToQt(title));
  pupilNameLabel_->setText(ToQt(pupilName));
  schoolNameLabel_->setText(ToQt(schoolName));
}

void DrillStatusPanel::showLevelName(const std::string& levelName) {
  levelNameLabel_->setText(ToQt(levelName));
}

void DrillStatusPanel::showRunNumbers(double todayRunNumber) {
  todayRunNumberLabel_->setText(Number(todayRunNumber));
}

void DrillStatusPanel::showLevelRunNumber(double levelRunNumber) {
  levelRunNumberLabel_->setText(Number(levelRunNumber));
}

void DrillStatusPanel::showMinutes(int minutes) {
  minutesLabel_->setText(QString::number(minutes));
}

void DrillStatusPanel::showRemaining(int problems) {
  remainingLabel_->setText(QString::number(problems));
}

// Zeroes the elapsed text and the blue and red bars, then sets the green target and light green
// minimum marks for the new run.
void DrillStatusPanel::resetTimeBar(double targetWidth, double minimumWidth) {
  elapsedLabel_->setText(QStringLiteral("0"));
  setBarWidth(elapsedBar_, 0);
  setBarWidth(redBar_, 0);
  setBarWidth(targetBar_, targetWidth);
  setBarWidth(minimumBar_, minimumWidth);
}

void DrillStatusPanel::showElapsed(int seconds) {
  elapsedLabel_->setText(QString::number(seconds));
}

void DrillStatusPanel::setElapsedBar(double width) {
  setBarWidth(elapsedBar_, width);
}

void DrillStatusPanel::fillElapsedBar() {
  // The blue bar covers the whole white bar, 6000 twips with the current layout.
  setBarWidth(elapsedBar_, timeBarWidth());
}

// Only hides. A square whose flag is false keeps its current visibility, so a hidden square stays
// hidden across calls.
void DrillStatusPanel::hideSquares(const CountdownSquares& squares) {
  for (int i = CountdownSquares::kFirst; i <= CountdownSquares::kLast; ++i) {
    if (squares.hidden[static_cast<std::size_t>(i)]) {
      squareFrames_[static_cast<std::size_t>(i)]->setVisible(false);
    }
  }
}

void DrillStatusPanel::setBarWidth(QFrame* shape, double width) {
  // Negative widths clamp to 0, and fractions round half away from zero: 1234.5 becomes 1235, and
  // −5 becomes 0.
  form_.resizeTwips(shape, static_cast<int>(std::lround(std::max(0.0, width))), -1);
}

}  // namespace numora
