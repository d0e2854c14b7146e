#pragma once
// The checks a package file named before a run passes ahead of any request: it is none of
// the files the run works on (the list, the settings, the cookies), and a file there already
// is replaced or appended to only when the seller said which (the desktop program asks at the
// start instead; the kind of a file appended to is checked there, HarvestSession::startRun).

#include <filesystem>
#include <string>

#include "package/package_paths.h"  // IWYU pragma: export (the file dialog's filter)
#include "session/run_dialogs.h"

namespace quobix {

enum class PackageTargetProblem {
    None,
    OwnFile,          // the package would replace a file the run works on (`reason` names it)
    Unreadable,       // something is there that cannot be read (`reason` says why)
    ExistsUnanswered  // a file is there and nobody said whether to append or replace
};

struct PackageTarget {
    PackageTargetProblem problem = PackageTargetProblem::None;
    std::string reason;
    // The answer to the run's question about the file there; Cancel when there is none.
    ExistingPackageAnswer answer = ExistingPackageAnswer::Cancel;
};

// The package path `packagePath` (as the Save-path box holds it) for a run over `listFile`
// with the options folder `optionsDir` and the cookie file `cookieFile` (run_files.h);
// `told` is what the seller said to do with a file there (Cancel: nothing).
PackageTarget checkPackageTarget(const std::string& packagePath,
                                 const std::filesystem::path& listFile,
                                 const std::filesystem::path& optionsDir,
                                 const std::filesystem::path& cookieFile,
                                 ExistingPackageAnswer told);

}  // namespace quobix
