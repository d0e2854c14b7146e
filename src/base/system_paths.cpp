#include "base/system_paths.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

#include "base/path_text.h"

namespace quobix {

// The program never changes its environment, so reading it is safe from any thread.
std::string environmentText(const char* name) {
#ifdef _WIN32
    // The narrow getenv gives the ANSI code page, which has no room for a Chinese user name.
    const wchar_t* value = ::_wgetenv(wideOfUtf8(name).c_str());
    return value != nullptr ? utf8OfWide(value) : std::string();
#else
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
    return value != nullptr ? std::string(value) : std::string();
#endif
}

std::filesystem::path executableFolder() {
#ifdef _WIN32
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (size == 0) {
            break;
        }
        if (size < name.size()) {
            name.resize(size);
            const std::filesystem::path executable = std::move(name);  // the system's wide name
            return executable.parent_path();
        }
        name.resize(name.size() * 2);  // cut short: a longer name
    }
#else
    std::error_code error;
    if (const auto self = std::filesystem::read_symlink("/proc/self/exe", error); !error) {
        return self.parent_path();
    }
#endif
    std::error_code ignored;
    return std::filesystem::current_path(ignored);
}

std::filesystem::path userSettingsRoot() {
#ifdef _WIN32
    if (const std::string appData = environmentText("APPDATA"); !appData.empty()) {
        return pathOfUtf8(appData);
    }
#else
    if (std::filesystem::path xdg = pathOfUtf8(environmentText("XDG_CONFIG_HOME"));
        xdg.is_absolute()) {
        return xdg;
    }
    if (const std::string home = environmentText("HOME"); !home.empty()) {
        return pathOfUtf8(home) / ".config";
    }
#endif
    return {};
}

}  // namespace quobix
