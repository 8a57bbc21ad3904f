#pragma once

// The share self-test for IT staff: run at the same moment on two computers against the same data
// folder, it shows whether the results file's lock reaches the server. Each side takes the lock
// on the results file, holds it, and the other side tries to take it; a lock that the other side
// does not see stays on one computer, and two computers appending at once would then lose runs.
// The two sides meet through a small folder each creates in the data folder and the files they
// write in it; the results file's contents are never read or written, and each side removes its
// own folder at the end.

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "core/installation/installation_settings.h"
#include "core/platform/locked_file.h"
#include "core/platform/services.h"

namespace numora {

// The lock of the results file as one side holds it; a seam for the tests.
class ShareLock {
 public:
  virtual ~ShareLock() = default;
  // A kConflict failure when someone else holds it; a failure's message is the system's reason.
  virtual Result<void> TryLock() = 0;
  virtual void Unlock() = 0;
};
// Opens a fresh lock of the file at path (each call its own open, as another computer's is).
using ShareLockFactory = std::function<std::unique_ptr<ShareLock>(const std::string& path)>;
// The real one: the results file opened as the program opens it, with its whole-file lock.
std::unique_ptr<ShareLock> OpenResultsLock(const std::string& path);

struct ShareTestTiming {
  double partnerSeconds = 30;  // waiting for the other computer to start the test
  double stepSeconds = 15;     // waiting for each later step of the other side
  double pollSeconds = 0.1;
};

// How the test ended.
enum class ShareTestResult {
  kLockReachesServer,  // each side saw the other's lock
  kLockStaysLocal,     // a lock was not seen on the other side
  kNoPartner,          // no other side started in time
  kPartnerStopped,     // the other side stopped answering
  kBusy,               // another test (or a leftover of one) is in the data folder
  kSameMachine,        // both sides run on one computer: the test cannot judge the share
  kFailed,             // the lock or the folder could not be used
};

// Runs one side of the test, writing its progress and a Japanese verdict to out. The clock and
// wait are injected: wait(seconds) pauses that long. machine names this computer (MachineIdentity
// in accounts.h): when both sides give the same, locks taken on one computer would be seen by
// both whatever the share does, so the test refuses to judge. Empty: not compared.
ShareTestResult RunShareTest(const InstallationSettings& installation, const Clock& clock,
                             const std::function<void(double)>& wait, const ShareLockFactory& locks,
                             const ShareTestTiming& timing, std::ostream& out,
                             const std::string& machine = {});

}  // namespace numora
