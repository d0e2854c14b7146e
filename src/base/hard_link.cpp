/*
 * Makes a hard link by the system's own call, returning a failure as an error code.
 */
#include "base/hard_link.h"

#include <cerrno>

#ifdef _WIN32
#include "base/windows_files.h"
#else
#include <unistd.h>
#endif

namespace quobix {

std::error_code hardLink(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    if (::CreateHardLinkW(to.c_str(), from.c_str(), nullptr) == 0) {
        // errno carries the failure, so on both systems callers can compare with std::errc.
        setErrnoFromSystem();
        return {errno, std::generic_category()};
    }
#else
    if (::link(from.c_str(), to.c_str()) != 0) {
        return {errno, std::generic_category()};
    }
#endif
    return {};
}

}  // namespace quobix
