// The results file read by the scan and the statistics rebuilt from it.

#include <cstddef>
#include <cstdint>

#include "core/app/app_steps.h"
#include "core/records/results_file.h"
#include "core/records/results_scan.h"
#include "core/records/statistics.h"
#include "fuzz_support.h"
#include "support/fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& scratch = numora::fuzzing::TheScratch();
  auto state = scratch.State();
  // The input replaces the results file at the path the installation names, so each run of the
  // fuzzer scans only its own bytes.
  scratch.Write(numora::ResultsFilePath(state->installation), numora::fuzzing::Bytes(data, size));
  // The standards of levels 1 to 4 are set to the same figures again for every input, since the
  // shared state keeps whatever the last input left.
  for (int level = 1; level <= 4; ++level) {
    auto& s = state->catalogue.standards[static_cast<size_t>(level)];
    s.targetTime = 40;
    s.minimumTime = 60;
    s.clearPoints = 100;
    s.clearCount = 5;
    s.pointMultiplier = 1.5F;
    s.passPeriodDays = 7;
    s.overPracticePeriodDays = 3;
  }
  numora::FakeServices fake;
  // The rebuild scans the file just written with fake services; its outcome is dropped, so an
  // input passes as long as the rebuild returns.
  numora::RebuildStatistics(*state, fake.services);
  return 0;
}
