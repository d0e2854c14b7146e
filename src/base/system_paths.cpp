#include "base/system_paths.h"

#include <cstdlib>

namespace quobix {

// The program never changes its environment, so reading it is safe from any thread.
std::filesystem::path userSettingsRoot() {
#ifdef _WIN32
    if (const char* appData = std::getenv("APPDATA"); appData && *appData) {
        return std::filesystem::path(appData);
    }
#else
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME");  // NOLINT(concurrency-mt-unsafe)
        xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg);
    }
    if (const char* home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
        home && *home) {
        return std::filesystem::path(home) / ".config";
    }
#endif
    return {};
}

}  // namespace quobix
