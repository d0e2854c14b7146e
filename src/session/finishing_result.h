#pragma once
// What the end of a run did: its summary, and whether and where the package was written.

#include <string>

#include "session/run_events.h"
#include "shell/package_kind.h"

namespace quobix {

struct FinishingResult {
    RunSummary summary;
    bool written = false;
    std::string packagePath;
    PackageKind kind = PackageKind::Taobao;  // the run's
    std::string error;                       // why the file was not written, in plain words
};

}  // namespace quobix
