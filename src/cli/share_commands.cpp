// numora-data share-test: the share self-test for IT staff, run at the same moment on two
// computers against the same data folder.

#include <chrono>
#include <memory>
#include <thread>

#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/platform/system_clock.h"
#include "core/records/share_test.h"

namespace numora {

int RunShareTestCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kShareTest);
  const Result<DataOptions> parsed = ParseDataOptions(args, {{"program-folder"}, {}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *state, err)) {
    return 2;
  }
  const SystemClock clock;
  const ShareTestResult result = RunShareTest(
      state->installation, clock,
      [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); },
      OpenResultsLock, ShareTestTiming{}, out);
  return result == ShareTestResult::kLockReachesServer ? 0 : 1;
}

}  // namespace numora
