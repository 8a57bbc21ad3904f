#pragma once

// The class overview's chart of one pupil: the hub's time chart of the pupil drawn over the table,
// opened by a double-click (or Enter) on the pupil's line, on the current level and the two below
// it; the level list chooses others, "戻る" goes back to the table.

#include <QFrame>
#include <string>
#include <vector>

#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace numora {

class ChartSurface;
struct Chart;

class OverviewChartPanel : public QFrame {
  Q_OBJECT

 public:
  OverviewChartPanel(FormWidget& form, AppContext& ctx, QWidget* parent);

  // Shows the chart of a pupil on the given levels, read from the results file anew.
  void showPupil(int pupil, const std::vector<int>& levels, const std::string& filterText);
  int pupil() const { return pupil_; }
  const Chart& shownChart() const;

 signals:
  void closed();

 private:
  void draw();
  std::vector<int> selectedLevels() const;

  FormWidget& form_;
  AppContext& ctx_;
  ChartSurface* surface_ = nullptr;
  QListWidget* levelList_ = nullptr;
  QLabel* legend_ = nullptr;
  QPushButton* backButton_ = nullptr;  // "戻る", named "chartBackButton" beside the window's own
  int pupil_ = 0;
  std::string filterText_;
  bool drawing_ = false;
};

}  // namespace numora
