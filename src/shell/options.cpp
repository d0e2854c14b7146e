#include "shell/options.h"

#include <algorithm>
#include <vector>

#include "base/path_text.h"
#include "shell/settings_file.h"
#include "text/strings.h"

namespace quobix {
namespace {

constexpr const char* kCrLf = "\r\n";

// The Attribute mappings hold CR LF line breaks; a front end may hand in LF or a lone CR.
// Normalising here keeps the mapping lines (split at CR LF by the matching) and the stored
// "###" markers the same whichever front end typed the text.
std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // A CR LF pair is consumed as one break, so "a\rb\nc\r\nd" gets three breaks, not
            // four.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

const char* boolText(bool on) {
    return on ? kSettingTrue : kSettingFalse;
}

const char* modeText(HyperlinkMode mode) {
    switch (mode) {
        case HyperlinkMode::Keep:
            return "1";
        case HyperlinkMode::Remove:
            return "2";
        case HyperlinkMode::Replace:
            // Replace shares the return after the switch, which also gives every path of the
            // function a value.
            break;
    }
    return "3";
}

// A stored whole number within 0 .. `maximum`; anything else reads as 0.
int storedCount(const std::string& text, int maximum) {
    const std::string value = trim(text);
    if (value.empty() || !isAsciiDigits(value)) {
        return 0;
    }
    // The length test comes before std::stoi, which throws when a number does not fit an int; nine
    // digits always fit. With a maximum of 3600, "7200" gives 3600, and so does a string of ten
    // digits.
    return value.size() > 9 ? maximum : std::min(std::stoi(value), maximum);
}

UserMessage writeFailure(const SettingsFile& file, const std::string& reason) {
    UserMessage message;
    message.text = "配置没有保存：无法写入设置文件 " + utf8Of(file.path());
    if (!reason.empty()) {
        message.text += "（" + reason + "）";
    }
    message.title = kMessageSavedTitle;
    message.isError = true;
    return message;
}

}  // namespace

OptionsSnapshot Options::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

PackageKind Options::packageKind() const {
    std::lock_guard lock(m_mutex);
    return m_state.packageKind;
}

// Applies a change under the lock and compares the whole state before and after, so setting a
// value to what it already is notifies nobody. The change must not call another method that locks
// m_mutex, as the mutex is not recursive. Listeners run after the inner block has released it and
// may therefore call snapshot() or a setter.
template <typename Change>
void Options::update(Change&& change) {
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        const OptionsSnapshot before = m_state;
        change(m_state);
        changed = !(before == m_state);
    }
    if (changed) {
        m_listeners.notify();
    }
}

void Options::setDownloadDescriptionPictures(bool on) {
    update([on](OptionsSnapshot& s) { s.downloadDescriptionPictures = on; });
}

void Options::setMakeMobileDescription(bool on) {
    update([on](OptionsSnapshot& s) { s.makeMobileDescription = on; });
}

void Options::setCustomToStandard(bool on) {
    update([on](OptionsSnapshot& s) { s.customToStandard = on; });
}

void Options::setHyperlinkMode(HyperlinkMode mode) {
    update([mode](OptionsSnapshot& s) { s.hyperlinkMode = mode; });
}

void Options::setReplacementLink(std::string text) {
    // The text is captured by reference and moved from, which works because update() runs the
    // change exactly once, before it returns.
    update([&text](OptionsSnapshot& s) { s.replacementLink = std::move(text); });
}

void Options::setAttributeMappings(const std::string& text) {
    std::string normalised = withCrLf(text);
    update([&normalised](OptionsSnapshot& s) { s.attributeMappings = std::move(normalised); });
}

void Options::setPackageKindSelection(PackageKind kind) {
    update([kind](OptionsSnapshot& s) { s.packageKindSelection = kind; });
}

void Options::setLoginWindowOnce(bool on) {
    update([on](OptionsSnapshot& s) { s.loginWindowOnce = on; });
}

void Options::setPaceMilliseconds(int milliseconds) {
    const int value = std::clamp(milliseconds, 0, kMaxPaceMilliseconds);
    update([value](OptionsSnapshot& s) { s.paceMilliseconds = value; });
}

void Options::setCheckWaitSeconds(int seconds) {
    const int value = std::clamp(seconds, 0, kMaxCheckWaitSeconds);
    update([value](OptionsSnapshot& s) { s.checkWaitSeconds = value; });
}

void Options::setIncompleteToPackage(bool on) {
    update([on](OptionsSnapshot& s) { s.incompleteToPackage = on; });
}

void Options::setKeepPagesFolder(std::string_view folder) {
    std::string value = trim(folder);
    update([&value](OptionsSnapshot& s) { s.keepPagesFolder = std::move(value); });
}

void Options::setPictureStoreMegabytes(int megabytes) {
    const int value = std::clamp(megabytes, 0, kMaxPictureStoreMegabytes);
    update([value](OptionsSnapshot& s) { s.pictureStoreMegabytes = value; });
}

void Options::setPictureAddressRoot(std::string_view folder) {
    std::string value = trim(folder);
    update([&value](OptionsSnapshot& s) { s.pictureAddressRoot = std::move(value); });
}

void Options::setSkipCopied(bool on) {
    update([on](OptionsSnapshot& s) { s.skipCopied = on; });
}

void Options::load(const SettingsFile& file) {
    // A settings file that cannot be read behaves like one without keys.
    load(file.values().valueOr({}));
}

void Options::load(const SettingsValues& file) {
    const std::string download = file.read(kSectionPictures, kKeyDownload);
    const std::string mobile = file.read(kSectionPictures, kKeyMobileDescription);
    const std::string custom = file.read(kSectionPictures, kKeyCustomToStandard);
    const std::string mode = file.read(kSectionPictures, kKeyHyperlinkMode);
    const std::string link = file.read(kSectionPictures, kKeyReplacementLink);
    const std::string mappings = file.read(kSectionPictures, kKeyAttributeMappings);
    const std::string kind = file.read(kSectionSave, kKeyPackageKind);
    const std::optional<std::string> postingForm =
        file.find(kSectionPostingForm, kKeyPostingFormTemplate);
    const std::string pace = file.read(kSectionRun, kKeyPace);
    const std::string checkWait = file.read(kSectionRun, kKeyCheckWait);
    const std::string incomplete = file.read(kSectionRun, kKeyIncomplete);
    const std::string keepPages = file.read(kSectionRun, kKeyKeepPages);
    const std::string pictureStore = trim(file.read(kSectionPictures, kKeyPictureStore));
    const std::string pictureRoot = file.read(kSectionRun, kKeyPictureRoot);
    const std::string skipCopied = file.read(kSectionRun, kKeySkipCopied);

    update([&](OptionsSnapshot& s) {
        s.downloadDescriptionPictures = download == kSettingTrue;
        s.makeMobileDescription = mobile == kSettingTrue;
        s.customToStandard = custom == kSettingTrue;
        if (mode.empty() || mode == "2") {
            s.hyperlinkMode = HyperlinkMode::Remove;
        } else if (mode == "1") {
            s.hyperlinkMode = HyperlinkMode::Keep;
        } else if (mode == "3") {
            s.hyperlinkMode = HyperlinkMode::Replace;
        }
        s.replacementLink = link;
        s.attributeMappings = replaceAll(mappings, kMappingLineBreakMarker, kCrLf);
        s.packageKindSelection = parsePackageKind(kind).value_or(PackageKind::Taobao);
        s.packageKind = s.packageKindSelection;
        s.postingFormTemplate = postingForm
                                    ? replaceAll(replaceAll(*postingForm, kTemplateCrMarker, "\r"),
                                                 kTemplateLfMarker, "\n")
                                    : std::string(kDefaultPostingFormTemplate);
        s.paceMilliseconds = storedCount(pace, kMaxPaceMilliseconds);
        s.checkWaitSeconds = storedCount(checkWait, kMaxCheckWaitSeconds);
        // Packaged unless the file says otherwise.
        s.incompleteToPackage = incomplete.empty() || incomplete == kSettingTrue;
        s.keepPagesFolder = trim(keepPages);
        s.pictureStoreMegabytes = isAsciiDigits(pictureStore)
                                      ? storedCount(pictureStore, kMaxPictureStoreMegabytes)
                                      : kDefaultPictureStoreMegabytes;
        s.pictureAddressRoot = trim(pictureRoot);
        s.skipCopied = skipCopied == kSettingTrue;
    });
}

UserMessage Options::save(SettingsFile& file) {
    const OptionsSnapshot state = snapshot();
    std::vector<SettingsEntry> entries{
        {kSectionPictures, kKeyDownload, boolText(state.downloadDescriptionPictures)},
        {kSectionPictures, kKeyMobileDescription, boolText(state.makeMobileDescription)},
        {kSectionPictures, kKeyCustomToStandard, boolText(state.customToStandard)},
        {kSectionPictures, kKeyHyperlinkMode, modeText(state.hyperlinkMode)},
    };

    if (state.hyperlinkMode == HyperlinkMode::Replace) {
        if (state.replacementLink.empty()) {
            // The keys written so far stay written; pp, type and the Package kind do not.
            if (const Status written = file.write(entries); !written) {
                return writeFailure(file, written.failure().message);
            }
            UserMessage message;
            message.text = kMessageReplacementLinkMissing;
            message.isError = true;
            return message;
        }
        entries.push_back({kSectionPictures, kKeyReplacementLink, state.replacementLink});
    }

    entries.push_back(
        {kSectionPictures, kKeyAttributeMappings,
         replaceAll(withCrLf(state.attributeMappings), kCrLf, kMappingLineBreakMarker)});
    const PackageKind kind = state.packageKindSelection;
    entries.push_back({kSectionSave, kKeyPackageKind, std::to_string(packageKindNumber(kind))});
    entries.push_back({kSectionRun, kKeyPace, std::to_string(state.paceMilliseconds)});
    entries.push_back({kSectionRun, kKeyCheckWait, std::to_string(state.checkWaitSeconds)});
    entries.push_back({kSectionRun, kKeyIncomplete, boolText(state.incompleteToPackage)});
    entries.push_back({kSectionRun, kKeyKeepPages, state.keepPagesFolder});
    entries.push_back({kSectionRun, kKeyPictureRoot, state.pictureAddressRoot});
    entries.push_back({kSectionRun, kKeySkipCopied, boolText(state.skipCopied)});
    entries.push_back(
        {kSectionPictures, kKeyPictureStore, std::to_string(state.pictureStoreMegabytes)});

    const Status written = file.write(entries);
    update([kind](OptionsSnapshot& s) { s.packageKind = kind; });
    if (!written) {
        return writeFailure(file, written.failure().message);
    }
    UserMessage message;
    message.text = kMessageSaved;
    message.title = kMessageSavedTitle;
    return message;
}

std::optional<UserMessage> Options::addMapping(std::string_view sourceName,
                                               std::string_view taobaoName) {
    if (sourceName.empty() || taobaoName.empty()) {
        UserMessage message;
        message.text = kMessageMappingNamesEmpty;
        message.title = kMessageMappingTitle;
        message.isError = true;
        return message;
    }
    // The names "颜色" and "颜色分类" give "颜色==颜色分类" plus CR LF. The closing break lets the next added
    // mapping start on a line of its own.
    const std::string line = withCrLf(sourceName) + "==" + withCrLf(taobaoName) + kCrLf;
    update([&line](OptionsSnapshot& s) { s.attributeMappings += line; });
    return std::nullopt;
}

int Options::addListener(Listener listener) {
    return m_listeners.add(std::move(listener));
}

void Options::removeListener(int id) {
    m_listeners.remove(id);
}

}  // namespace quobix
