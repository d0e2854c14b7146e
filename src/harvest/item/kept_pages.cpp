#include "harvest/item/kept_pages.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "base/local_time.h"
#include "base/owner_only.h"
#include "base/path_text.h"
#include "text/strings.h"

namespace quobix {
namespace {

std::string_view reasonWord(KeptPageReason reason) {
    switch (reason) {
        case KeptPageReason::Incomplete:
            return "incomplete";
        case KeptPageReason::Failed:
            return "failed";
        case KeptPageReason::Check:
            // Shares the return after the switch, which also gives the function a result for a
            // value outside the enum.
            break;
    }
    return "check";
}

// "YYYYMMDD-HHMMSS-mmm", local time.
std::string timeOfName() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    const std::tm local = localCalendarTime(seconds);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

// The folder itself is made owner-only in one step, so the pages are never readable by
// others through it; the folders above it are made as any folder the user makes.
Status ensureOwnerOnlyFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return Done{};
    }
    if (const std::filesystem::path parent = folder.parent_path(); !parent.empty()) {
        std::filesystem::create_directories(parent, error);
    }
    createOwnerOnlyFolder(folder, error);
    if (error) {
        return Failure{FailureKind::Unwritable,
                       "无法创建文件夹 " + utf8Of(folder) + "：" + error.message()};
    }
    if (!std::filesystem::is_directory(folder, error)) {
        return Failure{FailureKind::Unwritable, "不是文件夹：" + utf8Of(folder)};
    }
    return Done{};
}

}  // namespace

Result<std::filesystem::path> keepDetailPage(const std::filesystem::path& folder,
                                             std::string_view offerId, std::string_view page,
                                             KeptPageReason reason) {
    if (const Status made = ensureOwnerOnlyFolder(folder); !made) {
        return made.failure();
    }
    // Digits alone cannot contain a path separator, so the name stays inside the folder.
    const std::string id = isAsciiDigits(offerId) ? std::string(offerId) : std::string("offer");
    const std::string stem = id + "-" + timeOfName() + "-" + std::string(reasonWord(reason));
    std::filesystem::path file = folder / (stem + ".html");
    std::error_code error;
    // The plain name is tried first and the numbers start at 2. If exists() itself fails it
    // returns false, which ends the loop and leaves the error to the write.
    for (int copy = 2; std::filesystem::exists(file, error); ++copy) {
        file = folder / (stem + "-" + std::to_string(copy) + ".html");
    }
    if (const Status written = replaceFileContents(file, page, FileMode::OwnerOnly); !written) {
        return written.failure();
    }
    return file;
}

}  // namespace quobix
