#pragma once

// The correction log as the teachers read it: one line for every change and deletion made through
// the results browser or numora-data, so that a mistaken correction can be seen and the run
// entered again. The lines are written together with the correction itself, inside its crash-safe
// sequence (core/records/correction_journal.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/platform/result.h"
#include "core/records/correction_journal.h"
#include "core/roster/roster_tables.h"

namespace numora {

// The whole log as UTF-8 with "\n" line ends; nothing (std::nullopt) when there is no log yet.
// Fails with a Japanese message naming the file when it cannot be read.
Result<std::optional<std::string>> ReadCorrectionLog(const InstallationSettings& installation);

// The log's lines as the results browser shows them, newest first: when, what was done, and the
// run by its content (the pupil by name and number, the date, the time of day, the level and the
// time), which later deletions do not change, followed by the record number the run had then. A
// line written before the log named the pupils says so and gives the name the roster now has for
// the number. A line the log does not write (edited by hand) is shown as it stands.
std::vector<std::string> CorrectionLogDisplayLines(std::string_view logText,
                                                   const RosterTables& roster);

// The line above the log's lines in the browser.
inline constexpr const char* kCorrectionLogHeading =
    "変更・消去した記録（新しい順）。記録番号は後の消去で変わるので、記録を名前・日付・時刻・時間で"
    "示しています。";

}  // namespace numora
