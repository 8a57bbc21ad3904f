#pragma once

// The level standards editor: the standards grid with the box that edits the current
// cell in place, the column explanations, the distribution of the stored runs of the level under
// the cursor, and the buttons to restore, save and go back to the hub.

#include <functional>
#include <string>

#include "core/admin/standards_distribution.h"
#include "core/admin/standards_editor.h"
#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/platform/result.h"
#include "ui/common/app_context.h"
#include "ui/common/form_widget.h"

class QFrame;
class QLabel;
class QListWidget;

namespace numora {

class StandardsGridView;

class StandardsEditorWindow : public FormWidget {
  Q_OBJECT

 public:
  explicit StandardsEditorWindow(AppContext& ctx);
  ~StandardsEditorWindow() override;

  // Shows the panel, loads the grid, places the overlay on row 1, column 1 and shows the
  // distribution. Runs once, when the window is first shown.
  void activate();

  // "元に戻す": the grid from the file again, unsaved edits dropped.
  void restoreFromFile();
  // "更新記録": the grid into the file, and the new standards live at once; then saved runs.
  // Nothing is written when a cell is not a number or the file could not be read (the teacher is
  // told why; the grid keeps its edits). While another program copy holds the file up, the
  // replacement is tried again later from the event loop under the cover, and the editor's
  // controls take no input until it is over.
  void saveToFile(std::function<void()> saved = {});
  // "戻る": asks whether to save unsaved changes, then shows a fresh hub and closes.
  void goBack();

  const StandardsGrid& grid() const { return grid_; }
  // How often the distribution was brought up to date with the results file.
  int distributionRefreshes() const { return distribution_.refreshes(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void createTable();
  void loadGrid(bool atOpening);
  // The cells into the grid view; the line of the last save goes once the grid differs again.
  void showCells();
  // The box onto the current cell, and the explanation of its column.
  void placeOverlay();
  // The distribution lists brought up to date with the results file for the current row. While
  // another program copy holds the file the reading is tried again later; a refresh asked for
  // meanwhile follows it.
  void refreshDistribution();
  void showDistribution(const DistributionPanel::Update& update);
  bool handleOverlayKey(QKeyEvent* key);
  void clickCell(int row, int column, bool doubleClick);
  // The cell a save stopped at becomes current, so the teacher can type it again at once.
  void showProblemCell(const StandardsCellProblem& problem);
  void showCover(bool shown);
  // What a save came to: the saved line and the new standards live, or the teacher told why
  // nothing was written; saved runs only after a write.
  void showSaved(const std::string& path, const Result<void>& written,
                 const std::function<void()>& saved);
  // Shows a fresh hub and closes.
  void leave();

  AppContext& ctx_;
  const InstallationSettings& installation_;
  LevelCatalogue& catalogue_;  // its standards are read anew after a save
  StandardsGrid grid_;
  bool activated_ = false;
  bool fileWasRead_ = false;  // the last load read the file: only then may it be overwritten
  DistributionPanel distribution_;
  bool distributionPending_ = false;
  bool distributionAgain_ = false;
  bool savePending_ = false;  // a save waits for another program copy to let go of the file

  QLabel* outsideLabel_ = nullptr;        // seen only until the panel shows
  QFrame* panel_ = nullptr;               // "editorPanel", holding everything below
  StandardsGridView* table_ = nullptr;    // the grid with the cell editor on its current cell
  QLabel* explanation_ = nullptr;         // the explanation of the current column
  QLabel* saveStatus_ = nullptr;          // the line that tells a save was stored
  QListWidget* allRunsList_ = nullptr;    // distribution of all runs
  QListWidget* bestTimesList_ = nullptr;  // distribution of best times
  QFrame* cover_ = nullptr;
};

}  // namespace numora
