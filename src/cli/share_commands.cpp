// numora-data share-test: the share self-test for IT staff, run at the same moment on two
// computers against the same data folder.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/platform/accounts.h"
#include "core/platform/system_clock.h"
#include "core/records/share_test.h"

namespace numora {

namespace {

// This computer's name for the test. NUMORA_SHARE_TEST_MACHINE stands in for it, so that the
// tests of the self-test can play two computers on one.
std::string ThisMachine() {
  const char* standIn = std::getenv("NUMORA_SHARE_TEST_MACHINE");
  return standIn != nullptr && *standIn != '\0' ? std::string(standIn) : MachineIdentity();
}

}  // namespace

int RunShareTestCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const InstallationCommand command =
      SetUpInstallationCommand(args, {}, UsageLine(DataCommand::kShareTest), 2, err);
  if (!command.state) {
    return command.exitStatus;
  }
  const AppState* state = command.state.get();
  const SystemClock clock;
  const ShareTestResult result = RunShareTest(
      state->installation, clock,
      [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); },
      OpenResultsLock, ShareTestTiming{}, out, ThisMachine());
  return result == ShareTestResult::kLockReachesServer ? 0 : 1;
}

}  // namespace numora
