#pragma once
// The address bar of the collection tab without its widgets: the Collection mode, the
// Address box's text with its prompts, the Address buffer behind "已粘贴多行地址", the
// Multi-line address window's rules and what the Add command hands on. The GUI mirrors the
// box into this model and shows what it says; the command line builds its requests with it.
//
// Used from one thread only (the GUI's user-interface thread).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collect/collection_mode.h"

namespace quobix {

// The Address box at program start.
inline constexpr const char* kAddressStartPrompt = "请粘贴宝贝地址，双击可粘贴多个宝贝地址！";
// The Address box while it stands for the Address buffer.
inline constexpr const char* kMultiLineMarker = "已粘贴多行地址";

// The Multi-line address window.
inline constexpr const char* kMultiLineTitle = "请按照提示输入";
inline constexpr const char* kMultiLineInstruction = "请输入宝贝连接,每行一个，必须要加http://";
inline constexpr const char* kMultiLineExample =
    "如：https://detail.1688.com/offer/888888888888.html";
inline constexpr const char* kMultiLineSave = "确定保存";
inline constexpr const char* kMultiLineCancel = "取消退出";

// The window's status label for its text: "当前共：[%d]行", the count being the LF characters
// plus one (an empty text counts one line).
std::string multiLineStatusText(std::string_view text);

// "确定保存"'s clean-up: line breaks of any form are taken as CR LF (the desktop's edit box and
// files from elsewhere give bare LF); the text is trimmed; a leading CR LF and then a trailing
// CR LF are dropped; then every match of the pattern \n\s*\r goes, which removes empty and
// blank lines between addresses.
std::string cleanMultiLineText(std::string_view text);

// The lines the Add command goes through in single-item mode: as many as the buffer's line
// count (LF characters plus one), each the piece of the buffer split at CR LF (an empty text
// past the pieces) and trimmed.
std::vector<std::string> addressLines(std::string_view buffer);

// What the Add command hands on.
struct AddRequest {
    CollectionMode mode = CollectionMode::None;
    // Single: the Address buffer, addresses separated by CR LF. Listing and shop: the
    // Address box's text as typed.
    std::string addresses;
};

class AddressEntry {
public:
    // The program starts in single-item mode: a seller who pastes an address and presses
    // "添加到列表" expects it listed.
    AddressEntry() = default;

    CollectionMode mode() const { return m_mode; }

    // The mode switch of the toolbar's three collection buttons: the Address box is written
    // only when the mode changes (single-item mode: "已粘贴多行地址" when the buffer holds
    // addresses, else the start prompt; the others: their prompt). Returns the mode's view.
    CollectionModeView switchMode(CollectionMode mode);

    const std::string& boxText() const { return m_boxText; }
    // The user typed or pasted into the box.
    void setBoxText(std::string text) { m_boxText = std::move(text); }

    // Left button pressed in the box: a box showing one of the three mode prompts is
    // emptied (true); the start prompt and the marker stay, to be selected whole.
    bool pressed();
    // Focus lost with the box empty: the prompt of the current mode is written (true); with
    // no mode the box stays empty.
    bool focusLost();

    const std::string& buffer() const { return m_buffer; }
    // The Multi-line address window's text on opening: the buffer, trimmed.
    std::string multiLineText() const;
    // "确定保存": the cleaned text becomes the buffer; when it is not empty the box shows
    // "已粘贴多行地址".
    void saveMultiLine(std::string_view editText);
    // The end of a Harvest run empties the buffer.
    void clearBuffer() { m_buffer.clear(); }

    // The Add command: std::nullopt when the trimmed box is empty or no mode is chosen. In
    // single-item mode the buffer first becomes the box's text, unless the box shows
    // "已粘贴多行地址".
    std::optional<AddRequest> addCommand();

private:
    CollectionMode m_mode = CollectionMode::Single;
    std::string m_boxText = kAddressStartPrompt;
    std::string m_buffer;
};

}  // namespace quobix
