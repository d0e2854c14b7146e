#pragma once
// The settings file, options.ini in the options folder: sections, key=value lines, GBK
// bytes on disk, UTF-8 inside. Every read looks at the file as it is now, and every write
// rewrites only the keys it sets and keeps every other key, section and comment of the file
// (the [hosts] section lives here too). A SettingsFile is only a path: copies of it, and
// threads using them, share one process-wide lock around each read and each
// read-modify-write of a file.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace quobix {

// A read returns at most this many GBK bytes of a value; a longer value comes back cut, at a
// character boundary.
inline constexpr std::size_t kSettingValueLimit = 10239;

inline constexpr const char* kSettingsFileName = "options.ini";

// No settings file of this program comes near this size; a larger one is not read.
inline constexpr std::uintmax_t kMaxSettingsFileBytes = 1u << 20;

struct SettingsEntry {
    std::string section;
    std::string key;
    std::string value;  // UTF-8
};

// Every key of a settings file, read once: for loading many keys without reading the file
// again for each.
class SettingsValues {
public:
    // As SettingsFile::find and SettingsFile::read, from what was read.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    std::string read(std::string_view section, std::string_view key) const;

    // For the reader: the value (GBK bytes as in the file) of section/key.
    void add(std::string_view section, std::string_view key, std::string gbkValue);

private:
    std::map<std::pair<std::string, std::string>, std::string> m_values;  // names lower-case
};

// The exit code of a program that stops on a settings file it cannot read (see
// SettingsFile::values), the same for both front ends.
inline constexpr int kExitSettingsUnreadable = 7;

class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }

    // Every key at once; a missing file has none. Fails when the file is there but cannot be
    // read as a settings file: Unreadable for a folder, a device, a link to nothing or a file
    // without read permission, TooLarge over kMaxSettingsFileBytes, Invalid for bytes that
    // are no settings file. The message says why in plain words ("it is a folder"); the file
    // is path(). Running on the built-in hosts instead would quietly send the seller's
    // requests elsewhere, so both front ends stop on this at start.
    Result<SettingsValues> values() const;

    // The value of section/key, cut to kSettingValueLimit GBK bytes; "" when the file,
    // the section or the key is missing. A file that cannot be read counts as one without
    // keys, as the options tab takes it. Section and key names compare without ASCII case.
    std::string read(std::string_view section, std::string_view key) const;

    // The same, but std::nullopt when the key is not in the file at all.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;

    // Sets one key (or several, in one rewrite of the file), creating the file, its folder
    // and the section when needed, and keeping everything else. The file is replaced
    // atomically, so a failed write never leaves half a file. A line break inside a value
    // would end the value in the file and turn the rest into a stray key, so CR, LF and CR LF
    // are written as one space each. Fails as Unwritable when the file could not be written,
    // and with the kind values() gives when it exists but could not be read: it is then left
    // untouched rather than overwritten without its other keys. The message says why in
    // plain words and names the file.
    Status write(std::string_view section, std::string_view key, std::string_view value);
    Status write(const std::vector<SettingsEntry>& entries);

private:
    std::filesystem::path m_path;
};

// The options folder: `overrideDir` when it is not empty (the --options DIR of either front
// end; never created, see optionsFolderRefusal); else "options" beside the executable when
// that folder exists or can be created; else the per-user config folder,
// $XDG_CONFIG_HOME/quobix or ~/.config/quobix (created when possible). The result is
// absolute.
std::filesystem::path optionsFolder(const std::filesystem::path& executableDir,
                                    const std::filesystem::path& overrideDir = {});

// Why `overrideDir` (an --options DIR) cannot be the options folder: it is not there, or is
// no folder. A folder made anew would hold neither the seller's settings nor the login, and
// the program would run on the built-in hosts. Nothing when it is a folder or not given.
std::optional<Failure> optionsFolderRefusal(const std::filesystem::path& overrideDir);

// optionsFolder / "options.ini".
std::filesystem::path settingsFilePath(const std::filesystem::path& optionsDir);

}  // namespace quobix
