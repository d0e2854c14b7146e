#pragma once
// A small file system of its own (a tmpfs mounted on a fresh folder), for runs that must meet
// a full disk. Mounting needs the right to mount; where that is missing, mounted() is false
// and the test skips.

#include <cstddef>
#include <filesystem>
#include <string>

namespace quobix::test {

class SmallDisk {
public:
    // Mounts a tmpfs of `bytes` on a new folder under the system's temporary folder.
    explicit SmallDisk(std::size_t bytes);
    ~SmallDisk();  // unmounts and removes the folder
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Why it is not mounted, for the skip message.
    const std::string& whyNot() const { return m_whyNot; }
    const std::filesystem::path& path() const { return m_path; }

    // Gives the file system `bytes` of room, keeping what it holds; false when refused.
    bool resize(std::size_t bytes);
    // Lets nothing more be written on it; false when refused.
    bool makeReadOnly();

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
    std::string m_whyNot;
};

}  // namespace quobix::test
