#pragma once

// The class overview (「学級の様子」): for the period and grade the teacher chooses, one line per
// pupil with what they practised and the marks that ask for a word, as a table that sorts by any
// column; a pupil's chart on a double-click or Enter; the pupils' sheets for the parents' meeting
// and the overview printed, both saved as CSV; and the switch that hides other pupils' figures
// from the pupils. Every line, order and page comes from the core (core/report); long work (the
// reading of the results file, the printing) runs as queued steps with its progress on a cover.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/report/overview_table.h"
#include "core/report/page_model.h"
#include "core/report/report_reading.h"
#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"
#include "ui/common/output_dialogs.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTableView;

namespace numora {

class OverviewChartPanel;
class OverviewTableModel;
class PagePrintJob;

class ClassOverviewWindow : public FormWidget {
  Q_OBJECT

 public:
  // The dialogs for printing and saving: the system's unless a test gives its own.
  explicit ClassOverviewWindow(AppContext& ctx, std::unique_ptr<OutputDialogs> dialogs = nullptr);
  ~ClassOverviewWindow() override;

  // Reads the results for the period and grade chosen and shows the lines (queued steps).
  void load();
  // Hides the window and deletes it once none of its handlers is running.
  void unload();

  // What the screen shows, for the tests.
  const OverviewTable& table() const { return table_; }
  // Whether a reading or a print is under way.
  bool working() const { return working_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The columns' widths follow the form's scale.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createControls();
  void lay(QWidget* widget, const char* role);
  // The period and grade of the boxes: applied and read anew; a period that ends before it
  // begins is told and nothing is read.
  void applyChoice();
  // Reads the results file in queued steps for request, then hands the report on.
  void read(const ReportRequest& request, std::function<void(ClassReport)> then);
  void readStep();
  void showReport(ClassReport report);
  void sortBy(int column);
  void openChart();
  void printSheets();
  void printOverview();
  // Prints pages made one by one (make(i) for i < pages) in queued steps.
  void printPages(std::unique_ptr<QPrinter> printer, int pages, std::function<Page(int)> make,
                  const QString& done);
  // The printer chosen through the print dialog (or a PDF file without a printer); none when
  // the teacher cancelled.
  std::unique_ptr<QPrinter> choosePrinter(bool landscape, const QString& title,
                                          const QString& pdfName);
  void saveCsv(const QString& title, const QString& name, const std::string& bytes,
               const QString& what);
  void setHideOthers(bool on);
  void showCover(const QString& text);
  void finishWork(const QString& status);
  std::vector<size_t> selectedRows() const;
  void leave();

  AppContext& ctx_;
  std::unique_ptr<OutputDialogs> dialogs_;
  OverviewTable table_;
  std::unique_ptr<ClassReportReading> reading_;
  std::function<void(ClassReport)> afterReading_;
  std::unique_ptr<QPrinter> pendingPrinter_;  // chosen for the sheets, while their runs are read
  bool working_ = false;

  QLabel* titleLabel_ = nullptr;
  QDateEdit* fromDateEdit_ = nullptr;
  QDateEdit* toDateEdit_ = nullptr;
  QComboBox* gradeFilterBox_ = nullptr;
  QComboBox* classFilterBox_ = nullptr;  // 組, "すべて" first
  QComboBox* orderBox_ = nullptr;        // 名簿の順, 組・出席番号, ふりがな
  QPushButton* showButton_ = nullptr;    // "表示"
  QLabel* captionLine_ = nullptr;        // the period, grade and count shown
  QCheckBox* privacyBox_ = nullptr;      // "ほかの人の成績を生徒に見せない"
  QTableView* overviewTable_ = nullptr;
  OverviewTableModel* model_ = nullptr;
  QPushButton* sheetsButton_ = nullptr;  // "個人票を印刷"
  QCheckBox* ranksBox_ = nullptr;        // "順位を入れる"
  QPushButton* overviewPrintButton_ = nullptr;
  QPushButton* overviewCsvButton_ = nullptr;
  QPushButton* summaryCsvButton_ = nullptr;
  QPushButton* backButton_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QFrame* cover_ = nullptr;
  QLabel* coverLabel_ = nullptr;
  QProgressBar* coverProgress_ = nullptr;
  OverviewChartPanel* chartPanel_ = nullptr;
};

}  // namespace numora
