#pragma once

// What the pupil's page shows, as JSON: every line and caption is made by the core, as the
// desktop windows show it, so the page writes no rule or wording of its own.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/drill/played_run.h"
#include "core/platform/services.h"
#include "server/run_ledger.h"
#include "server/school_data.h"

namespace numora {

// The page's texts that do not change while the server runs: the title, the captions of every
// screen, the grade filter and period texts, the levels, the time-line parts a page needs for a
// run it could not send yet, and what it says about storing.
nlohmann::json StartJson(const SchoolState& school);

// The name list in a view (0..3) and with a grade filter: rows of the pupil, the line and the
// name the chosen-name label shows.
nlohmann::json NamesJson(const SchoolState& school, int view, std::string_view filterText);

// What the hub shows to a pupil. actions is what the pupil did on the hub since it was shown,
// oldest first, comma-separated: "v0" and "v1" the time and points views, "l1".."l3" a list
// button, "p1".."p5" a period, "f" a change of the grade filter; filterText the grade filter;
// sinceSeconds the time since the pupil chose the name. Empty when actions cannot be read.
struct HubRequest {
  int pupil = 0;
  std::string actions;
  std::string filterText;
  int32_t sinceSeconds = 0;
};
// The answer is written as text: nlohmann's dump of the same object, its rankings' lines taken
// from those the state keeps written.
std::optional<std::string> HubJsonText(const SchoolState& school, const HubRequest& request,
                                       double now);

// A run as the page plays it: the status panel's lines, the clock's limit and bar, the countdown
// squares, the ten problems and the cues' sounds.
nlohmann::json RunJson(const SchoolState& school, const IssuedRun& run, int32_t sinceSeconds);

// The evaluation of a stored run, from the statistics rebuilt with it; the variants of the
// result's sounds are drawn here.
nlohmann::json EvaluationJson(const SchoolState& school, const IssuedRun& run,
                              const StoredRun& stored, Random& random);

// The address of a cue's variant and of the two fixed sounds.
std::string CueSoundUrl(int cue, std::size_t variant);
inline constexpr const char* kLevelBestSoundUrl = "/sounds/best.wav";
inline constexpr const char* kGoalSoundUrl = "/sounds/goal.wav";

// "#rrggbb" for a colour written &H00BBGGRR.
std::string CssColour(uint32_t bbggrr);

// The session of a listed pupil as the name selection sets it.
Session PupilSession(const SchoolState& school, int pupil);

}  // namespace numora
