#pragma once

// Writing a report's file for the user (a CSV of the overview or of the report-card summary):
// the output guard first, so that no file of the installation is ever written over, then a new
// file beside the target that takes the target's name only when complete, so that an interrupted
// write never leaves half a file under it.

#include <string>

#include "core/installation/installation_settings.h"
#include "core/installation/sound_table.h"
#include "core/platform/result.h"

namespace numora {

// Fails with the guard's refusal, or with a Japanese message naming the file when it cannot be
// written.
Result<void> WriteReportFile(const InstallationSettings& installation, const SoundTable& sound,
                             const std::string& utf8Path, const std::string& bytes);

}  // namespace numora
