#pragma once

// What a change or deletion of a stored run that was cut short (the program killed, the power
// gone) may leave in the data folder, and how it is recognised, settled and explained:
//   - "成績修正記録temp.txt", the pending correction (correction_journal.h): settled by whoever
//     next holds the results file's lock, so that the correction has its log line or did not
//     happen;
//   - "成績累積データtemp.dat", a deletion's safety copy: kept for the teacher, who is told
//     whether every record is still in the results file; while it lies there, changes and
//     deletions are refused;
//   - "成績累積データnew.dat", a deletion's new file that never replaced the results file: removed
//     when each of its records is in the results file, kept and reported otherwise;
//   - the results file standing aside under ReplacingNameOf while a deletion on a share that
//     refuses to rename over an open file put its new file in place: put back.

#include <cstdint>
#include <string>

#include "core/installation/installation_settings.h"
#include "core/platform/locked_file.h"
#include "core/platform/result.h"
#include "core/platform/services.h"

namespace numora {

// dataFolder + "成績累積データnew.dat": the file a deletion writes before it replaces the results
// file with it.
std::string ResultsNewFilePath(const InstallationSettings& installation);

// When a safety copy of an interrupted deletion, or a new file that holds records the results file
// lacks, is lying in the data folder: a Japanese explanation of what happened and what the user
// should do with it. Empty when there is none. The copy is compared with the results file record
// by record, and differences that the correction log explains (the deletion itself, changes and
// deletions made since) are told apart from records that only the copy holds. The copy is never
// called unneeded while a pending correction lies there or while another program copy holds the
// results file's lock (lockHeldHere: this program holds it itself): the user is told to close the
// other copies and check again, and to keep the copy.
std::string DetectInterruptedDelete(const InstallationSettings& installation,
                                    bool lockHeldHere = false);

// Why a change or deletion is refused while a safety copy lies there: what lies there and what to
// do, in Japanese.
std::string CorrectionRefusedText(const InstallationSettings& installation,
                                  bool lockHeldHere = false);

// Settles what an interrupted correction left, with the results file open and locked in file:
// the pending correction, and a new file that is not needed. Returns Japanese sentences telling
// what was done ("" when there was nothing to do).
std::string SettleLeftoversUnderLock(const InstallationSettings& installation, LockedFile& file);

// The same for start-up and the installation check: puts back a results file left standing aside,
// takes the results file's lock (once, without waiting: when another program copy holds it,
// nothing is done now) and settles. Returns what was done ("" for nothing).
std::string SettleInterruptedCorrections(const InstallationSettings& installation);

// How long a change or deletion lets leftovers lie before it treats them as left over.
inline constexpr uint32_t kLeftoverPatienceMs = 3000;

// The first moment a change or deletion found leftovers, for its patience.
struct LeftoverWait {
  bool seen = false;
  uint32_t firstSeenMs = 0;
};
// What the earlier attempts of one change or deletion met: when leftovers were first seen and how
// often the system refused to put a deletion's new file in place. An operation that waits through
// its services keeps its own; a caller that makes each attempt itself (a window trying again from
// a timer) hands the same one to every attempt.
struct CorrectionAttempts {
  LeftoverWait leftovers;
  int replaceRefusals = 0;
};

// At the start of an attempt of a change or deletion, with the results file open and locked in
// file: succeeds when nothing lies in the way (any pending correction is settled). Leftovers are
// given a few seconds (another program copy finishing its own deletion may still be removing
// them): meanwhile a kConflict failure asks for another attempt. Then they are settled; what
// cannot be settled (a safety copy, a kept new file or an unsettled pending correction) refuses
// the correction with a kRefused failure whose message explains it.
Result<void> ClearWayForCorrection(const InstallationSettings& installation, Services& services,
                                   LockedFile& file, LeftoverWait& wait);

// True while a pending correction, a safety copy or a new file lies in the data folder.
bool CorrectionLeftoversLie(const InstallationSettings& installation);

// Puts the results file back when a deletion was cut short while its file stood aside under
// ReplacingNameOf(path) and the path is empty. True when it did.
bool RestoreStrandedResultsFile(const std::string& path);

}  // namespace numora
