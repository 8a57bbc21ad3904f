#pragma once

// How the windows tell the user what a core step returned: the core gives notices and failures
// as values, and these show them in message boxes and end the program where the step's failure
// leaves nothing to go on with.

#include "core/platform/result.h"
#include "ui/common/window_host.h"

namespace numora {

// Shows each notice in a message box, in order.
void ShowNotices(WindowHost& host, const Notices& notices);

// Shows what a statistics rebuild has to tell. When the results file could not be read, shows
// why and ends the program; false then (a test host returns from the end).
bool ShowRebuildOutcome(WindowHost& host, const Result<Notices>& rebuilt);

// When a watched cue failed (the sound output failed four times in a row), shows why and ends
// the program; false then.
bool ShowCueOutcome(WindowHost& host, const Result<void>& played);

}  // namespace numora
