#pragma once

// The correction log as the teachers read it: one line for every change and deletion made through
// the results browser or numora-data, so that a mistaken correction can be seen and the run
// entered again. The lines are written together with the correction itself, inside its crash-safe
// sequence (core/records/correction_journal.h).

#include <string>

#include "core/installation/installation_settings.h"
#include "core/records/correction_journal.h"

namespace numora {

// The whole log as UTF-8 with "\n" line ends. exists turns false (and true is returned) when
// there is no log yet; false with an error text when it cannot be read.
bool ReadCorrectionLog(const InstallationSettings& installation, std::string& text, bool& exists,
                       std::string& error);

}  // namespace numora
