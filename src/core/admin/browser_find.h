#pragma once

// The results browser's find and its status lines: what a typed record number, pupil number or
// name finds in the list, and the short lines that tell the teacher what happened.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/admin/results_browser.h"
#include "core/roster/roster_tables.h"

namespace numora {

// The first line after line `after` that matches the query, going on from the top after the
// last line; npos when no line matches or the query is empty. Give npos as `after` to start at
// the first line. A query of digits (full-width digits too, as a Japanese input method types
// them) matches a line whose record number or pupil number equals it; any other query matches a
// line whose pupil's roster name contains it, blanks and ideographic spaces left out of both.
size_t FindBrowserLine(const BrowserList& list, const RosterTables& roster, std::string_view query,
                       size_t after);

// Every line the query matches (by the same rule), in list order: every line for an empty query.
std::vector<size_t> MatchingBrowserLines(const BrowserList& list, const RosterTables& roster,
                                         std::string_view query);

// The find as the browser runs it, with a find box and "次を検索": a query met for the first time
// (typed, pasted, or set through the accessibility interface) is looked for from the current line
// on, the current line included, so that its first match is never passed over; the same query
// again goes on to the next match after the current line.
class BrowserFinder {
 public:
  // The line to select (npos when none matches). current is the list's current line, npos when
  // it has none (the find then starts at the top).
  size_t Find(const BrowserList& list, const RosterTables& roster, std::string_view query,
              size_t current);

 private:
  std::string lastQuery_;
};

// The status line when the find matches nothing.
std::string BrowserFindMissLine(std::string_view query);
// The status line after a change was recorded in the results file.
std::string BrowserChangedLine(uint32_t recordNumber);

}  // namespace numora
