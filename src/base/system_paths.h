#pragma once
// How the running system writes paths, and where it keeps a user's settings.

#include <filesystem>
#include <string>
#include <string_view>

namespace quobix {

// The separator between a folder and a name in the paths the program writes, and every
// character the system reads as one.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr std::string_view kPathSeparators = "\\/";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kPathSeparators = "/";
#endif

// The environment variable `name` as UTF-8 text; empty when it is not set.
std::string environmentText(const char* name);

// The folder of the running program's executable; the working folder when the system does
// not tell.
std::filesystem::path executableFolder();

// The folder under which programs keep their settings for the user: %APPDATA% on Windows,
// else $XDG_CONFIG_HOME (when absolute, as the XDG rules require) or ~/.config; empty when
// the environment names none.
std::filesystem::path userSettingsRoot();

}  // namespace quobix
