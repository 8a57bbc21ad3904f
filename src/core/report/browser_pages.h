#pragma once

// The results browser's list on paper: an A4 table of the runs, with the column heads on every
// page, the school, what the list was narrowed to and the day in the title, and the page number
// and count at the foot. Pages are made one at a time, so that a list of any length prints in
// the memory of one page.

#include <cstddef>
#include <string>
#include <vector>

#include "core/admin/results_browser.h"
#include "core/installation/installation_settings.h"
#include "core/report/page_model.h"
#include "core/roster/roster_tables.h"

namespace numora {

class BrowserPrint {
 public:
  // The runs of list that the find text matches (every run for an empty text), with the names
  // of the roster; printedOn is the moment of printing.
  BrowserPrint(const InstallationSettings& installation, const RosterTables& roster,
               const BrowserList& list, const std::string& findText, double printedOn);

  // The lines printed, and the pages they take (at least one: an empty list prints a page that
  // says so).
  size_t lineCount() const { return lines_.size(); }
  int pageCount() const;
  // The title of every page: "成績一覧", the school, and what is printed ("すべての記録" or the
  // find text) with the number of runs.
  std::string title() const;
  // Page index (0-based).
  Page PageAt(int index) const;

  static constexpr int kRowsPerPage = 48;

 private:
  const InstallationSettings& installation_;
  const RosterTables& roster_;
  const BrowserList& list_;
  std::string findText_;
  double printedOn_;
  std::vector<size_t> lines_;
};

}  // namespace numora
