#include "shell/settings_file.h"

// Byte mode only: the GBK conversion is ours, and no wide-character build is needed.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "base/atomic_file.h"
#include "text/encoding.h"

namespace fs = std::filesystem;

namespace quobix {
namespace {

// Serialises every read and rewrite of any settings file in the process, so that two
// writers never lose each other's keys.
std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

enum class FileState { Missing, Read, Unreadable };

FileState readFileBytes(const fs::path& path, std::string& bytes) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        return ec ? FileState::Unreadable : FileState::Missing;
    }
    if (!fs::is_regular_file(path, ec)) {
        return FileState::Unreadable;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return FileState::Unreadable;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.bad() ? FileState::Unreadable : FileState::Read;
}

// CSimpleIniA compares section and key names without case, as SettingsFile promises. The
// file is handled as bytes: every text crossing into it is GBK.
bool loadIni(const fs::path& path, CSimpleIniA& ini) {
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
    std::string bytes;
    switch (readFileBytes(path, bytes)) {
        case FileState::Missing:
            return true;
        case FileState::Unreadable:
            return false;
        case FileState::Read:
            break;
    }
    return ini.LoadData(bytes) >= 0;
}

std::string oneLine(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
                ++i;
            }
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

SettingsFile::SettingsFile(fs::path path) : m_path(std::move(path)) {}

std::optional<std::string> SettingsFile::find(std::string_view section,
                                              std::string_view key) const {
    std::lock_guard lock(settingsMutex());
    CSimpleIniA ini;
    if (!loadIni(m_path, ini)) {
        return std::nullopt;
    }
    const char* value = ini.GetValue(utf8ToGbk(section).c_str(), utf8ToGbk(key).c_str(), nullptr);
    if (value == nullptr) {
        return std::nullopt;
    }
    return gbkToUtf8(cutGbk(value, kSettingValueLimit));
}

std::string SettingsFile::read(std::string_view section, std::string_view key) const {
    return find(section, key).value_or(std::string());
}

bool SettingsFile::write(std::string_view section, std::string_view key, std::string_view value,
                         std::string* error) {
    return write({SettingsEntry{std::string(section), std::string(key), std::string(value)}},
                 error);
}

bool SettingsFile::write(const std::vector<SettingsEntry>& entries, std::string* error) {
    std::lock_guard lock(settingsMutex());
    CSimpleIniA ini;
    if (!loadIni(m_path, ini)) {
        if (error) {
            *error = "cannot read " + m_path.string();
        }
        return false;
    }
    for (const SettingsEntry& entry : entries) {
        const std::string value = utf8ToGbk(oneLine(entry.value));
        if (ini.SetValue(utf8ToGbk(entry.section).c_str(), utf8ToGbk(entry.key).c_str(),
                         value.c_str()) < 0) {
            if (error) {
                *error = "out of memory";
            }
            return false;
        }
    }
    std::string bytes;
    if (ini.Save(bytes, false) < 0) {
        if (error) {
            *error = "out of memory";
        }
        return false;
    }
    return replaceFileContents(m_path, bytes, error);
}

fs::path optionsFolder(const fs::path& executableDir, const fs::path& overrideDir) {
    std::error_code ec;
    if (!overrideDir.empty()) {
        fs::create_directories(overrideDir, ec);
        return fs::absolute(overrideDir, ec);
    }
    const fs::path beside = executableDir / "options";
    if (fs::is_directory(beside, ec)) {
        return fs::absolute(beside, ec);
    }
    ec.clear();
    fs::create_directories(beside, ec);
    if (!ec && fs::is_directory(beside, ec)) {
        return fs::absolute(beside, ec);
    }

    fs::path base;
#ifdef _WIN32
    if (const char* appData = std::getenv("APPDATA"); appData && *appData) {
        base = appData;
    }
#else
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME");
        xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".config";
    }
#endif
    if (base.empty()) {
        return fs::absolute(beside, ec);
    }
    const fs::path perUser = base / "quobix";
    fs::create_directories(perUser, ec);
    return fs::absolute(perUser, ec);
}

fs::path settingsFilePath(const fs::path& optionsDir) {
    return optionsDir / kSettingsFileName;
}

}  // namespace quobix
