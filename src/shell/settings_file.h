#pragma once
// The settings file, options.ini in the options folder: sections, key=value lines, GBK
// bytes on disk, UTF-8 inside. Every read looks at the file as it is now, and every write
// rewrites only the keys it sets and keeps every other key, section and comment of the file
// (the [hosts] section lives here too). A SettingsFile is only a path: copies of it, and
// threads using them, share one process-wide lock around each read and each
// read-modify-write of a file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quobix {

// A read returns at most this many GBK bytes of a value; a longer value comes back cut, at a
// character boundary.
inline constexpr std::size_t kSettingValueLimit = 10239;

inline constexpr const char* kSettingsFileName = "options.ini";

struct SettingsEntry {
    std::string section;
    std::string key;
    std::string value;  // UTF-8
};

class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }

    // The value of section/key, cut to kSettingValueLimit GBK bytes; "" when the file,
    // the section or the key is missing or the file cannot be read. Section and key names
    // compare without ASCII case.
    std::string read(std::string_view section, std::string_view key) const;

    // The same, but std::nullopt when the key is not in the file at all.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;

    // Sets one key (or several, in one rewrite of the file), creating the file, its folder
    // and the section when needed, and keeping everything else. The file is replaced
    // atomically, so a failed write never leaves half a file. A line break inside a value
    // would end the value in the file and turn the rest into a stray key, so CR, LF and CR LF
    // are written as one space each. Returns false, with a plain-words reason in `error`
    // when given, when the file could not be written (or exists but could not be read: it
    // is then left untouched rather than overwritten without its other keys).
    bool write(std::string_view section, std::string_view key, std::string_view value,
               std::string* error = nullptr);
    bool write(const std::vector<SettingsEntry>& entries, std::string* error = nullptr);

private:
    std::filesystem::path m_path;
};

// The options folder: `overrideDir` when it is not empty (the --options DIR of either front
// end); else "options" beside the executable when that folder exists or can be created; else
// the per-user config folder, $XDG_CONFIG_HOME/quobix or ~/.config/quobix (created when
// possible). The result is absolute.
std::filesystem::path optionsFolder(const std::filesystem::path& executableDir,
                                    const std::filesystem::path& overrideDir = {});

// optionsFolder / "options.ini".
std::filesystem::path settingsFilePath(const std::filesystem::path& optionsDir);

}  // namespace quobix
