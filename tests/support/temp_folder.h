#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when
// the test ends.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "base/path_text.h"
#include "base/process.h"

namespace quobix::test {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<unsigned> counter{0};
        m_path =
            std::filesystem::temp_directory_path() /
            ("quobix-test-" + std::to_string(currentProcessId()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const {
        return m_path / pathOfUtf8(name);
    }

private:
    std::filesystem::path m_path;
};

// A file that cannot be opened reads as "", just like an empty one.
inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quobix::test
