#include "session/package_target.h"

#include <optional>
#include <utility>

#include "base/path_text.h"
#include "package/package_file.h"
#include "package/package_paths.h"
#include "session/run_files.h"

namespace quobix {
namespace {

PackageTarget problemOf(PackageTargetProblem problem, std::string reason = {}) {
    PackageTarget target;
    target.problem = problem;
    target.reason = std::move(reason);
    return target;
}

}  // namespace

PackageTarget checkPackageTarget(const std::string& packagePath,
                                 const std::filesystem::path& listFile,
                                 const std::filesystem::path& optionsDir,
                                 const std::filesystem::path& cookieFile,
                                 ExistingPackageAnswer told) {
    if (const std::optional<std::string> ownFile =
            runFileNamedBy(pathOfUtf8(packagePath), listFile, optionsDir, cookieFile)) {
        return problemOf(PackageTargetProblem::OwnFile, *ownFile);
    }
    const Result<PackageKind> existing = packageFileKind(packagePath);
    if (!existing && existing.failure().kind == FailureKind::Missing) {
        return {};
    }
    if (!existing && existing.failure().kind == FailureKind::Unreadable) {
        return problemOf(PackageTargetProblem::Unreadable, existing.failure().message);
    }
    if (told == ExistingPackageAnswer::Cancel) {
        return problemOf(PackageTargetProblem::ExistsUnanswered);
    }
    PackageTarget target;
    target.answer = told;
    return target;
}

}  // namespace quobix
