#pragma once
// What a run reports while it goes (Run log lines, rows done, the pause caption, the
// security check, the summary at its end), as the front ends implement it. It lives with
// the run in harvest/; the front ends take it from here.

#include "harvest/run/run_events.h"  // IWYU pragma: export
