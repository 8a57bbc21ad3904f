#pragma once

// Deleting a record of the results file so that no other record can be lost, whenever the program
// is killed and whatever other program copies append meanwhile, with the deletion's line in the
// correction log written as part of the same crash-safe sequence.

#include <cstdint>
#include <functional>
#include <string>

#include "core/installation/installation_settings.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/records/result_record.h"
#include "core/records/results_leftovers.h"

namespace numora {

// The steps of a deletion, in order, for tests that stop or kill it between two steps. The steps
// of the pending correction and the log are taken only when the deletion is logged.
enum class DeleteStep {
  Locked = 1,              // the results file is open and locked
  CopyPartWritten = 2,     // half of the safety copy is written
  CopyWritten = 3,         // the safety copy is complete and on disk
  PendingPartWritten = 4,  // half of the pending correction is written
  PendingWritten = 5,      // the pending correction is complete and on disk
  NewPartWritten = 6,      // half of the new file is written
  NewWritten = 7,          // the new file is complete and on disk
  LogPartWritten = 8,      // half of the log line is written
  LogWritten = 9,          // the log line is complete and on disk
  Replaced = 10,           // the new file has replaced the results file
  PendingRemoved = 11,     // the pending correction is removed
  CopyRemoved = 12,        // the safety copy is removed; only the unlock is left
};

// Called after each step of a deletion; returning false stops the deletion there as if the
// program had been killed (files stay as they are, the lock is released). Tests only.
using DeleteStepHook = std::function<bool(DeleteStep)>;

// Deletes record n (1-based); the records after it move up by one. While the results file stays
// locked, a safety copy of the whole file is written as "成績累積データtemp.dat", the pending
// correction and then logLine (when not empty) are written to the correction log's files
// (correction_journal.h), the file without record n is written beside it as
// "成績累積データnew.dat" and replaces the results file, and only then are the pending correction
// and the safety copy removed. Killed at any moment, no other record is lost, and the deletion has
// its log line or did not happen (once the pending correction is settled): the results file is
// always either the old one or the new one, and other program copies that append meanwhile write
// into the file that stays.
//
// Where renaming over the open results file is refused (some network shares refuse it while any
// handle is open, this program's own included), the program's own handles are closed and the old
// file steps aside under ReplacingNameOf first; a run another copy appended in that moment is
// noticed and the deletion starts over.
//
// Leftovers of an interrupted correction (results_leftovers.h) are settled first; a safety copy or
// a new file that is still there stops the deletion, with CorrectionRefusedText as the failure's
// message. expected works as for RewriteResultRecord: a record that is no longer the one the user
// saw is not deleted (a kStale failure). Another failure's message is the Japanese text for the
// user; it is a kConflict when the file stayed in use by another program copy, and worth trying
// again (with the same earlier, when given, so that the leftovers' patience and the refusals
// counted go on).
Result<void> DeleteResultRecord(const InstallationSettings& installation, Services& services,
                                uint32_t n, const DeleteStepHook& afterStep = {},
                                const ResultRecord* expected = nullptr,
                                const std::string& logLine = {},
                                CorrectionAttempts* earlier = nullptr);

}  // namespace numora
