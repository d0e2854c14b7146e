/*
 * Compares the chosen package with each file the run itself uses and returns the first match in
 * the refusal's words. The list, its lock and its temporaries are tested before the settings and
 * cookie files.
 */
#include "session/run_files.h"

#include <system_error>

#include "base/atomic_file.h"
#include "base/file_lock.h"
#include "base/path_text.h"
#include "shell/settings_file.h"

namespace quobix {
namespace {

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    // This sees through links but needs files that exist. Otherwise the resolved paths are
    // compared, which also works for a lock file that is not there yet; a path that cannot be
    // resolved counts as different.
    if (std::filesystem::equivalent(a, b, error) && !error) {
        return true;
    }
    const std::filesystem::path left = std::filesystem::weakly_canonical(a, error);
    if (error) {
        return false;
    }
    const std::filesystem::path right = std::filesystem::weakly_canonical(b, error);
    return !error && left == right;
}

}  // namespace

std::optional<std::string> runFileNamedBy(const std::filesystem::path& package,
                                          const std::filesystem::path& list,
                                          const std::filesystem::path& optionsDir,
                                          const std::filesystem::path& cookieFile) {
    if (sameFile(package, list)) {
        return "列表文件 " + utf8Of(list);
    }
    if (sameFile(package, lockFilePath(list))) {
        return "列表文件 " + utf8Of(list) + " 的锁文件";
    }
    // Temporaries are recognised by a name pattern, not one fixed path, so the folder must match
    // too.
    if (sameFile(package.parent_path(), list.parent_path()) &&
        isTemporaryName(utf8Of(package.filename()), utf8Of(list.filename()))) {
        return "列表文件 " + utf8Of(list) + " 的临时文件";
    }
    if (!optionsDir.empty() && sameFile(package, settingsFilePath(optionsDir))) {
        return "设置文件 " + utf8Of(settingsFilePath(optionsDir));
    }
    if (!cookieFile.empty() && sameFile(package, cookieFile)) {
        return "登录记录 " + utf8Of(cookieFile);
    }
    return std::nullopt;
}

}  // namespace quobix
