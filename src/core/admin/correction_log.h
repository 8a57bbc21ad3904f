#pragma once

// The correction log as the teachers read it: one line for every change and deletion made through
// the results browser or numora-data, so that a mistaken correction can be seen and the run
// entered again. The lines are written together with the correction itself, inside its crash-safe
// sequence (core/records/correction_journal.h).

#include <optional>
#include <string>

#include "core/installation/installation_settings.h"
#include "core/platform/result.h"
#include "core/records/correction_journal.h"

namespace numora {

// The whole log as UTF-8 with "\n" line ends; nothing (std::nullopt) when there is no log yet.
// Fails with a Japanese message naming the file when it cannot be read.
Result<std::optional<std::string>> ReadCorrectionLog(const InstallationSettings& installation);

}  // namespace numora
