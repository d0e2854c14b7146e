#include "shell/settings_file.h"

// Byte mode only: the GBK conversion is ours, and no wide-character build is needed.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "base/atomic_file.h"
#include "text/encoding.h"
#include "text/strings.h"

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

struct FileBytes {
    FileState state = FileState::Missing;
    std::string bytes;
    Failure problem;  // why an existing file cannot be read, in plain words
};

FileBytes unreadable(std::string problem, FailureKind kind = FailureKind::Unreadable) {
    return {FileState::Unreadable, {}, Failure{kind, std::move(problem)}};
}

FileBytes readFileBytes(const fs::path& path) {
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(path, ec);
    if (ec || !fs::exists(link)) {
        return ec && ec != std::errc::no_such_file_or_directory ? unreadable(ec.message())
                                                                : FileBytes{};
    }
    const fs::file_status target = fs::status(path, ec);
    if (!fs::exists(target)) {
        return unreadable("it is a link to nothing");
    }
    if (fs::is_directory(target)) {
        return unreadable("it is a folder");
    }
    if (!fs::is_regular_file(target)) {
        return unreadable("it is not a regular file (a device, a pipe or a socket)");
    }
    const std::string tooLarge =
        "it is larger than " + std::to_string(kMaxSettingsFileBytes >> 20) + " MiB";
    if (fs::file_size(path, ec) > kMaxSettingsFileBytes && !ec) {
        return unreadable(tooLarge, FailureKind::TooLarge);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return unreadable(std::error_code(errno, std::generic_category()).message());
    }
    FileBytes file;
    file.state = FileState::Read;
    // Read on past the size taken: a file that grew since then is still caught at the cap.
    char chunk[16384];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        file.bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (file.bytes.size() > kMaxSettingsFileBytes) {
            return unreadable(tooLarge, FailureKind::TooLarge);
        }
    }
    if (in.bad()) {
        return unreadable("it could not be read to its end");
    }
    return file;
}

// CSimpleIniA compares section and key names without case, as SettingsFile promises. The
// file is handled as bytes: every text crossing into it is GBK.
FileBytes loadIni(const fs::path& path, CSimpleIniA& ini) {
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
    FileBytes file = readFileBytes(path);
    if (file.state == FileState::Read && ini.LoadData(file.bytes) < 0) {
        return unreadable("it is not a settings file", FailureKind::Invalid);
    }
    return file;
}

std::string lowerName(std::string_view name) {
    return toLowerAscii(utf8ToGbk(name));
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

std::optional<std::string> SettingsValues::find(std::string_view section,
                                                std::string_view key) const {
    const auto found = m_values.find({lowerName(section), lowerName(key)});
    if (found == m_values.end()) {
        return std::nullopt;
    }
    return gbkToUtf8(cutGbk(found->second, kSettingValueLimit));
}

std::string SettingsValues::read(std::string_view section, std::string_view key) const {
    return find(section, key).value_or(std::string());
}

void SettingsValues::add(std::string_view section, std::string_view key, std::string gbkValue) {
    m_values[{toLowerAscii(section), toLowerAscii(key)}] = std::move(gbkValue);
}

SettingsFile::SettingsFile(fs::path path) : m_path(std::move(path)) {}

namespace {

SettingsValues valuesOf(const CSimpleIniA& ini) {
    SettingsValues values;
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto& section : sections) {
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(section.pItem, keys);
        for (const auto& key : keys) {
            if (const char* value = ini.GetValue(section.pItem, key.pItem, nullptr)) {
                values.add(section.pItem, key.pItem, value);
            }
        }
    }
    return values;
}

}  // namespace

Result<SettingsValues> SettingsFile::values() const {
    std::lock_guard lock(settingsMutex());
    CSimpleIniA ini;
    FileBytes file = loadIni(m_path, ini);
    if (file.state == FileState::Unreadable) {
        return std::move(file.problem);
    }
    return file.state == FileState::Read ? valuesOf(ini) : SettingsValues{};
}

std::optional<std::string> SettingsFile::find(std::string_view section,
                                              std::string_view key) const {
    return values().valueOr({}).find(section, key);
}

std::string SettingsFile::read(std::string_view section, std::string_view key) const {
    return find(section, key).value_or(std::string());
}

Status SettingsFile::write(std::string_view section, std::string_view key, std::string_view value) {
    return write({SettingsEntry{std::string(section), std::string(key), std::string(value)}});
}

Status SettingsFile::write(const std::vector<SettingsEntry>& entries) {
    std::lock_guard lock(settingsMutex());
    CSimpleIniA ini;
    if (const FileBytes file = loadIni(m_path, ini); file.state == FileState::Unreadable) {
        return Failure{file.problem.kind,
                       "cannot read " + m_path.string() + ": " + file.problem.message};
    }
    const Failure outOfMemory{FailureKind::Unwritable, "out of memory"};
    for (const SettingsEntry& entry : entries) {
        const std::string value = utf8ToGbk(oneLine(entry.value));
        if (ini.SetValue(utf8ToGbk(entry.section).c_str(), utf8ToGbk(entry.key).c_str(),
                         value.c_str()) < 0) {
            return outOfMemory;
        }
    }
    std::string bytes;
    if (ini.Save(bytes, false) < 0) {
        return outOfMemory;
    }
    return replaceFileContents(m_path, bytes);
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
    // The program never changes its environment, so reading it is safe from any thread.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME");  // NOLINT(concurrency-mt-unsafe)
        xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
               home && *home) {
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
