#include "ui/common/step_messages.h"

#include "core/installation/sound_cues.h"
#include "core/records/results_scan.h"

namespace numora {

void ShowNotices(WindowHost& host, const Notices& notices) {
  for (const Notice& notice : notices) {
    host.ShowMessage(notice.title, notice.text);
  }
}

bool ShowRebuildOutcome(WindowHost& host, const Result<Notices>& rebuilt) {
  if (rebuilt.ok()) {
    ShowNotices(host, rebuilt.value());
    return true;
  }
  host.ShowMessage(kScanMessageTitle, rebuilt.failure().message);
  host.EndProgram(1);
  return false;
}

bool ShowCueOutcome(WindowHost& host, const Result<void>& played) {
  if (played.ok()) {
    return true;
  }
  host.ShowMessage(kSoundFailureTitle, played.failure().message);
  host.EndProgram(1);
  return false;
}

}  // namespace numora
