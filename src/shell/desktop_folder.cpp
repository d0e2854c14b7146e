#include "shell/desktop_folder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quobix {
namespace {

std::string environment(const char* name) {
    // The program never changes its environment, so reading it is safe from any thread.
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
    return value != nullptr ? std::string(value) : std::string();
}

// The desktop folder as xdg-user-dirs knows it; "" when the tool is missing or says nothing
// useful.
std::string xdgDesktop() {
    FILE* pipe = ::popen("xdg-user-dir DESKTOP 2>/dev/null", "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    ::pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return output.starts_with('/') ? output : std::string();
}

}  // namespace

std::filesystem::path desktopFolder() {
    if (std::string desktop = environment("XDG_DESKTOP_DIR"); !desktop.empty()) {
        return desktop;
    }
    if (std::string desktop = xdgDesktop(); !desktop.empty()) {
        return desktop;
    }
    const std::string home = environment("HOME");
    return home.empty() ? std::filesystem::path("Desktop")
                        : std::filesystem::path(home) / "Desktop";
}

}  // namespace quobix
