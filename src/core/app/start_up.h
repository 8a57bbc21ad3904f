#pragma once

#include <string>

#include "core/app/app_state.h"
#include "core/platform/result.h"

namespace numora {

// The start-up's path and settings set-up for an executable in programFolder (ending with the
// native separator): folders, common settings, program identity, level standards and sound table,
// in the program's order. Fails with a Japanese message (naming the file and its full path) when a
// start-up file is missing, unreadable or too short (a standards file that ends inside a level's
// twelve fields is too short). On success gives what was set up but deserves a word to the user
// (empty when all is well): levels of the catalogue without a standards line or without a positive
// target or minimum time, level lines past the 35th, which are not loaded, and standards outside
// sane bounds. The program and numora-data both use it.
Result<std::string> SetUpPathsAndSettings(AppState& state, const std::string& programFolder);

}  // namespace numora
