#include "shell/settings_file.h"

// Byte mode only: the GBK conversion is ours, and no wide-character build is needed.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cerrno>
#include <mutex>
#include <system_error>

#include "base/atomic_file.h"
#include "base/path_text.h"
#include "base/regular_file.h"
#include "base/system_paths.h"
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
    // Opened without waiting on what is there: a pipe at the name would hang the start.
    Result<std::string> bytes = readRegularFile(path, kMaxSettingsFileBytes);
    if (bytes) {
        return FileBytes{FileState::Read, std::move(bytes).value(), {}};
    }
    const Failure& failure = bytes.failure();
    switch (failure.kind) {
        case FailureKind::Missing:
            return FileBytes{};
        case FailureKind::TooLarge:
            return unreadable("它大于 " + std::to_string(kMaxSettingsFileBytes >> 20) + " MiB",
                              FailureKind::TooLarge);
        default: {
            // "无法读取 FILE：why": the caller names the file itself.
            constexpr std::string_view kColon = "：";
            const std::size_t colon = failure.message.rfind(kColon);
            return unreadable(colon == std::string::npos
                                  ? failure.message
                                  : failure.message.substr(colon + kColon.size()));
        }
    }
}

// Whether the program can read any line of `bytes`: a section header (every key it reads
// is under one) or a comment. A file with text but neither (binary garbage, a file of
// another sort) is no settings file; read as one, it would quietly give no keys at all.
bool holdsSettingsLines(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    bool anyText = false;
    for (const std::string& rawLine : split(bytes, "\n")) {
        const std::string_view line = rawLine;
        const std::size_t first = line.find_first_not_of(" \t\r\f\v");
        if (first == std::string_view::npos) {
            continue;
        }
        anyText = true;
        const char lead = line[first];
        if (lead == ';' || lead == '#' ||
            (lead == '[' && line.find(']', first) != std::string_view::npos)) {
            return true;
        }
    }
    return !anyText;
}

// CSimpleIniA compares section and key names without case, as SettingsFile promises. The
// file is handled as bytes: every text crossing into it is GBK.
FileBytes loadIni(const fs::path& path, CSimpleIniA& ini) {
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
    FileBytes file = readFileBytes(path);
    if (file.state == FileState::Read &&
        (!holdsSettingsLines(file.bytes) || ini.LoadData(file.bytes) < 0)) {
        return unreadable("它不是设置文件", FailureKind::Invalid);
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
                       "无法读取 " + utf8Of(m_path) + "：" + file.problem.message};
    }
    const Failure outOfMemory{FailureKind::Unwritable, "内存不足"};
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

std::optional<Failure> optionsFolderRefusal(const fs::path& overrideDir) {
    std::error_code ec;
    if (overrideDir.empty() || fs::is_directory(overrideDir, ec)) {
        return std::nullopt;
    }
    const bool there = fs::exists(overrideDir, ec);
    return Failure{there ? FailureKind::Invalid : FailureKind::Missing,
                   "配置文件夹 " + utf8Of(overrideDir) + (there ? " 不是文件夹" : " 不存在") +
                       "；请给出已有的配置文件夹（程序不会新建它，也不会改用内置的主机）"};
}

fs::path optionsFolder(const fs::path& executableDir, const fs::path& overrideDir) {
    std::error_code ec;
    if (!overrideDir.empty()) {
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

    const fs::path base = userSettingsRoot();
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
