#include "support/small_disk.h"

#ifndef _WIN32
#include <sys/mount.h>
#endif

#include <atomic>
#include <cerrno>
#include <system_error>

#include "base/path_text.h"
#include "base/process.h"

namespace quobix::test {

namespace {

[[maybe_unused]] std::string sizeOption(std::size_t bytes) {
    return "size=" + std::to_string(bytes) + ",mode=0755";
}

}  // namespace

SmallDisk::SmallDisk(std::size_t bytes) {
    static std::atomic<unsigned> counter{0};
    m_path =
        std::filesystem::temp_directory_path() /
        ("quobix-disk-" + std::to_string(currentProcessId()) + "-" + std::to_string(counter++));
    std::error_code error;
    std::filesystem::create_directories(m_path, error);
    if (error) {
        m_whyNot = "cannot create " + utf8Of(m_path) + ": " + error.message();
        return;
    }
#ifdef _WIN32
    static_cast<void>(bytes);
    m_whyNot = "Windows has no small disk to mount for a test";
    std::filesystem::remove(m_path, error);
#else
    const std::string options = sizeOption(bytes);
    if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        m_whyNot = "cannot mount a tmpfs here (" +
                   std::error_code(errno, std::generic_category()).message() + ")";
        std::filesystem::remove(m_path, error);
        return;
    }
    m_mounted = true;
#endif
}

SmallDisk::~SmallDisk() {
    std::error_code error;
#ifndef _WIN32
    if (m_mounted) {
        // Lazily, should a file of the test still be open.
        ::umount2(m_path.c_str(), MNT_DETACH);
    }
#endif
    std::filesystem::remove(m_path, error);
}

bool SmallDisk::resize(std::size_t bytes) {
#ifdef _WIN32
    static_cast<void>(bytes);
    return false;
#else
    const std::string options = sizeOption(bytes);
    return m_mounted && ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
#endif
}

bool SmallDisk::makeReadOnly() {
#ifdef _WIN32
    return false;
#else
    return m_mounted &&
           ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
#endif
}

}  // namespace quobix::test
