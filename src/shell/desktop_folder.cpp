#include "shell/desktop_folder.h"

#include <cstdio>
#include <string>

#include "base/path_text.h"
#include "base/system_paths.h"

namespace quobix {
namespace {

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
    if (const std::string desktop = environmentText("XDG_DESKTOP_DIR"); !desktop.empty()) {
        return pathOfUtf8(desktop);
    }
    if (const std::string desktop = xdgDesktop(); !desktop.empty()) {
        return pathOfUtf8(desktop);
    }
    // USERPROFILE is a Windows user's home, where HOME is rarely set.
    for (const char* home : {"HOME", "USERPROFILE"}) {
        if (const std::string folder = environmentText(home); !folder.empty()) {
            return pathOfUtf8(folder) / "Desktop";
        }
    }
    return "Desktop";
}

}  // namespace quobix
