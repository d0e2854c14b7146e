#include "support/small_disk.h"

#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace quobix::test {

namespace {

std::string sizeOption(std::size_t bytes) {
    return "size=" + std::to_string(bytes) + ",mode=0755";
}

}  // namespace

SmallDisk::SmallDisk(std::size_t bytes) {
    static std::atomic<unsigned> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("quobix-disk-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code error;
    std::filesystem::create_directories(m_path, error);
    if (error) {
        m_whyNot = "cannot create " + m_path.string() + ": " + error.message();
        return;
    }
    const std::string options = sizeOption(bytes);
    if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        m_whyNot = "cannot mount a tmpfs here (" +
                   std::error_code(errno, std::generic_category()).message() + ")";
        std::filesystem::remove(m_path, error);
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk() {
    std::error_code error;
    if (m_mounted) {
        // Lazily, should a file of the test still be open.
        ::umount2(m_path.c_str(), MNT_DETACH);
    }
    std::filesystem::remove(m_path, error);
}

bool SmallDisk::resize(std::size_t bytes) {
    const std::string options = sizeOption(bytes);
    return m_mounted && ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
}

bool SmallDisk::makeReadOnly() {
    return m_mounted &&
           ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace quobix::test
