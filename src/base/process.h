#pragma once
// This program's process and others, by their system ids.

namespace quobix {

// The id of the running process.
long currentProcessId();

// Whether the program runs as the system's superuser (root; never so on Windows, where the
// desktop program's browser sandbox does not depend on it).
bool runningAsSuperuser();

// Whether no process with id `pid` runs any more (false when that cannot be told).
bool processGone(long pid);

}  // namespace quobix
