/*
 * Turns what the user types or pastes into an AddRequest. Text from the multi-line window is
 * brought to CR LF breaks, cleaned and kept in the buffer, while the box shows only a marker for
 * it. The box text therefore doubles as state: comparing it with the prompts and the marker
 * decides what a click, a loss of focus or the Add command does.
 */
#include "collect/address_entry.h"

#include "text/pattern.h"
#include "text/strings.h"

namespace quobix {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// Every line break (CR LF, bare LF, bare CR) as CR LF.
std::string withCrLfBreaks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            result += kCrLf;
            // The LF of a CR LF pair is skipped, or the pair would come out as two breaks.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '\n') {
            result += kCrLf;
        } else {
            result += c;
        }
    }
    return result;
}

// CollectionMode::None is left out because its prompt is empty, and an empty box would then count
// as showing a prompt.
bool isModePrompt(std::string_view text) {
    for (const CollectionMode mode :
         {CollectionMode::Single, CollectionMode::Listing, CollectionMode::Shop}) {
        if (text == collectionModeView(mode).prompt) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string multiLineStatusText(std::string_view text) {
    return "当前共：[" + std::to_string(lineCount(text)) + "]行";
}

std::string cleanMultiLineText(std::string_view text) {
    std::string cleaned = trim(withCrLfBreaks(text));
    if (startsWith(cleaned, kCrLf)) {
        cleaned.erase(0, kCrLf.size());
    }
    if (cleaned.ends_with(kCrLf)) {
        cleaned.erase(cleaned.size() - kCrLf.size());
    }
    // For "a", a blank line and "b", the text is a CR LF CR LF b; the match takes the first LF and
    // the second CR, and the halves left over join into one CR LF.
    return patternReplace(cleaned, "\\n\\s*\\r", "");
}

std::vector<std::string> addressLines(std::string_view buffer) {
    const std::vector<std::string> pieces = split(buffer, kCrLf);
    const std::size_t count = lineCount(buffer);
    std::vector<std::string> lines;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The count goes by LF and the pieces by CR LF, so they can differ: "a", a bare LF and "b"
        // make two lines but one piece, and the second line comes out empty.
        lines.push_back(i < pieces.size() ? trim(pieces[i]) : std::string());
    }
    return lines;
}

CollectionModeView AddressEntry::switchMode(CollectionMode mode) {
    // Compared before m_mode is overwritten below; pressing the button of the current mode must
    // not wipe an address already typed.
    if (mode != m_mode) {
        if (mode == CollectionMode::Single) {
            m_boxText = m_buffer.empty() ? kAddressStartPrompt : kMultiLineMarker;
        } else {
            m_boxText = std::string(collectionModeView(mode).prompt);
        }
    }
    m_mode = mode;
    return collectionModeView(mode);
}

bool AddressEntry::pressed() {
    if (!isModePrompt(m_boxText)) {
        return false;
    }
    m_boxText.clear();
    return true;
}

bool AddressEntry::focusLost() {
    if (!m_boxText.empty() || m_mode == CollectionMode::None) {
        return false;
    }
    m_boxText = std::string(collectionModeView(m_mode).prompt);
    return true;
}

std::string AddressEntry::multiLineText() const {
    return trim(m_buffer);
}

void AddressEntry::saveMultiLine(std::string_view editText) {
    m_buffer = cleanMultiLineText(editText);
    if (!m_buffer.empty()) {
        m_boxText = kMultiLineMarker;
    }
}

std::optional<AddRequest> AddressEntry::addCommand() {
    if (trim(m_boxText).empty() || m_mode == CollectionMode::None) {
        return std::nullopt;
    }
    // Listing and shop requests take the box directly and leave the buffer alone, so pasted
    // single-item lines survive a change of mode.
    if (m_mode != CollectionMode::Single) {
        return AddRequest{m_mode, m_boxText};
    }
    // The marker is not an address: copying it would overwrite the pasted lines it stands for.
    if (m_boxText != kMultiLineMarker) {
        m_buffer = m_boxText;
    }
    return AddRequest{m_mode, m_buffer};
}

}  // namespace quobix
