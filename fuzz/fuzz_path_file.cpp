// The path file パスデータ.txt, read by the start-up set-up (which goes on to the files the data
// root it names holds, if any).

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& scratch = numora::fuzzing::TheScratch();
  scratch.Write(scratch.PathFile(), numora::fuzzing::Bytes(data, size));
  auto state = scratch.State();
  // Whether it succeeds or fails, the set-up must end with a value, never a crash.
  const numora::Result<std::string> setUp =
      numora::SetUpPathsAndSettings(*state, scratch.ProgramFolder());
  static_cast<void>(setUp);
  return 0;
}
