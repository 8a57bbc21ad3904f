/*
 * Turns what a core step returned into message boxes. Notices are shown one after another. A
 * failed rebuild or a failed cue shows its failure message under a fixed title and ends the
 * program with status 1.
 */
#include "ui/common/step_messages.h"

#include "core/installation/sound_cues.h"
#include "core/records/results_scan.h"

namespace numora {

void ShowNotices(WindowHost& host, const Notices& notices) {
  for (const Notice& notice : notices) {
    host.showMessage(notice.title, notice.text);
  }
}

bool ShowRebuildOutcome(WindowHost& host, const Result<Notices>& rebuilt) {
  if (rebuilt.ok()) {
    ShowNotices(host, rebuilt.value());
    return true;
  }
  host.showMessage(kScanMessageTitle, rebuilt.failure().message);
  // The false after endProgram still tells the caller to stop on a host whose end returns.
  host.endProgram(1);
  return false;
}

bool ShowCueOutcome(WindowHost& host, const Result<void>& played) {
  if (played.ok()) {
    return true;
  }
  host.showMessage(kSoundFailureTitle, played.failure().message);
  host.endProgram(1);
  return false;
}

}  // namespace numora
