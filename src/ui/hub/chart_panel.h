#pragma once

// The hub's chart panel: the orange panel with the light cyan drawing surface on which the core's
// time chart is painted, the level list, the roster list for looking at other pupils (each line
// keeps its pupil number as item data), "表示", "印刷" (teachers only) and "戻る". The same display
// list is painted on a printer page. Each drawing reads the results file anew, once, keeping only
// what the chart shows, so that runs stored meanwhile by another program copy are charted too;
// while such a copy holds the file, the reading is tried again later from the event loop.

#include <QFrame>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/hub/chart_model.h"
#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"
#include "ui/common/output_dialogs.h"
#include "ui/hub/chart_panel_painter.h"

class QLabel;
class QListWidget;
class QPrinter;
class QPushButton;

namespace numora {

class ChartPanel : public QFrame {
  Q_OBJECT

 public:
  ChartPanel(FormWidget& form, AppContext& ctx);

  // The personal time view was chosen: fills the roster list and the level list and makes the
  // hub's pupil the chart's pupil.
  void prepare();
  // The personal time view's lists: the hub's pupil's own runs on every level (index
  // 1..levelCount), read from the results file once and handed to then; a file that cannot be
  // read is told first.
  using RunLists = std::vector<std::vector<std::string>>;
  void readPersonalRunLists(const std::string& filterText,
                            std::function<void(const RunLists&)> then);
  // "グラフ": the hub's pupil on the first three levels.
  void openForCurrentPupil();
  // "他の人のデータを見る": shows the roster list.
  void showOtherPupils();
  // "表示" (toPrinter false) or "印刷" (toPrinter true): the pupils selected in the roster list, or
  // the last charted pupil when none is selected, on the levels selected in the level list.
  void chartSelected(bool toPrinter);
  // "学年の全員を印刷" (teachers): every pupil of the roster list that the hub's grade filter
  // passes, in list order, in one print job (one PDF), each pupil starting a new page.
  void printClass();
  // "戻る".
  void back();

  // What the charts are built with besides the state groups: the hub's grade filter and the
  // points ranking last chosen.
  void setListOptions(const std::string& filterText, int rankingKind);
  // "印刷" is shown to teachers only.
  void setTeacher(bool teacher);
  // Replaces the print and save dialogs (tests print to a PDF file without a dialog).
  void setDialogs(std::unique_ptr<OutputDialogs> dialogs);

  int chartPupil() const { return chartPupil_; }
  const Chart& shownChart() const;
  // The charts sent to the printer by the last "印刷", one per pupil.
  const std::vector<Chart>& printedCharts() const { return printed_; }

 private:
  void drawOnScreen();
  void printCharts(const std::vector<int>& pupils);
  // The print job once the records are read: a chart for each pupil, painted page by page.
  void printRead(QPrinter& printer, ChartRequest request, const std::vector<int>& pupils,
                 const ChartReading& reading);
  ChartRequest requestFor(int pupil, ChartTarget target) const;
  // Tells the user that the results file could not be read (the last rebuild's records are used).
  void tellReadFailure(const ChartReading& reading);
  std::vector<int> selectedLevels() const;
  std::vector<int> selectedPupils() const;
  std::vector<int> classPupils() const;

  FormWidget& form_;
  AppContext& ctx_;
  AppState& state_;
  Services& services_;
  ChartSurface* surface_ = nullptr;
  QLabel* levelHead_ = nullptr;
  QListWidget* levelList_ = nullptr;
  QListWidget* rosterList_ = nullptr;
  QPushButton* otherPupilsButton_ = nullptr;
  QPushButton* showButton_ = nullptr;
  QPushButton* printButton_ = nullptr;
  QPushButton* classPrintButton_ = nullptr;  // "学年の全員を印刷"
  QPushButton* backButton_ = nullptr;  // "戻る", named "chartBackButton" beside the hub's own
  std::unique_ptr<OutputDialogs> dialogs_;
  std::vector<Chart> printed_;
  std::string filterText_;
  int rankingKind_ = 1;
  int chartPupil_ = 0;
  bool teacher_ = false;
  // A drawing waits to read the file again; one more is drawn after it when asked for meanwhile.
  bool drawing_ = false;
  bool drawAgain_ = false;
};

}  // namespace numora
