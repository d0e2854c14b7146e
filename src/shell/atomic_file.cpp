/*
 * Replaces or reads a whole file through the standard streams. A replacement goes through a
 * temporary file in the target's own folder, and only the final rename touches the target, so each
 * earlier failure leaves it unchanged. Errors come back as false rather than as file system
 * exceptions.
 */
#include "shell/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace quobix {

bool replaceFileContents(const fs::path& target, std::string_view bytes, std::string* error) {
    // The counter keeps concurrent calls within one process, even for the same target, from
    // sharing a temporary file.
    static std::atomic<unsigned> counter{0};
    const auto fail = [&](std::string reason) {
        if (error) {
            *error = std::move(reason);
        }
        return false;
    };

    std::error_code ec;
    const fs::path folder = target.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            return fail("cannot create the folder " + folder.string() + ": " + ec.message());
        }
    }

#ifdef _WIN32
    const long pid = 0;
#else
    const long pid = static_cast<long>(::getpid());
#endif
    fs::path temp = target;
    temp += ".tmp" + std::to_string(pid) + "-" + std::to_string(counter++);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return fail("cannot write " + target.string() + ": " + std::strerror(errno));
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes buffered bytes, so a full disk may show only here; the stream is
        // therefore tested after the close.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            return fail("cannot write " + target.string());
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        // The reason is copied first because the clean-up below overwrites ec.
        const std::string reason = ec.message();
        fs::remove(temp, ec);
        return fail("cannot replace " + target.string() + ": " + reason);
    }
    return true;
}

bool readFileContents(const fs::path& file, std::string& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace quobix
