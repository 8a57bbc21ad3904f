#pragma once

// The results browser's find and its status lines: what a typed record number, pupil number or
// name finds in the list, and the short lines that tell the teacher what happened.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// The status line when the find matches nothing.
std::string BrowserFindMissLine(std::string_view query);
// The status line after a change was recorded in the results file.
std::string BrowserChangedLine(uint32_t recordNumber);

}  // namespace numora
