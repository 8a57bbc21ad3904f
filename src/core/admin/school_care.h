#pragma once

// What the teacher screen for the school's care shows about backups: the backups a folder holds
// and what putting one back would do.

#include <string>
#include <vector>

#include "core/admin/backup.h"
#include "core/roster/roster_tables.h"

namespace numora {

// The finished backups in a folder (those with their list of files), newest first by name, as
// full paths.
std::vector<std::string> BackupsIn(const std::string& folder);

// The lines a restore would change and the runs stored since the backup that would go (with the
// pupils' names from the roster). "\n" ends every line.
std::string RestorePreviewText(const RestorePlan& plan, const RosterTables& roster);

}  // namespace numora
