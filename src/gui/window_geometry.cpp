/*
 * Keeps the main window's placement as five text values in one section of a settings file and fits
 * a rectangle to a screen. Reading checks only that the numbers are whole and the size is
 * positive; whether the rectangle lies on a screen is left to windowGeometryOn(). Positions are
 * those of the frame but sizes those of the inside, so the frame's room is added before fitting
 * and taken off afterwards.
 */
#include "gui/window_geometry.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "shell/settings_file.h"

namespace quobix {
namespace {

constexpr const char* kSection = "window";
constexpr const char* kKeyX = "x";
constexpr const char* kKeyY = "y";
constexpr const char* kKeyWidth = "width";
constexpr const char* kKeyHeight = "height";
constexpr const char* kKeyMaximized = "maximized";

// Room beside and above the window's inside for its frame and title bar.
constexpr QSize kFrameRoom(16, 40);
// The inside of a window opened for the first time: room for the item list and the run log
// side by side with the buttons; a smaller screen gets a smaller window.
constexpr QSize kPreferredSize(1100, 760);

// The whole text has to be one number in the range of int: "-8" passes, while "12px", "+12", " 12"
// and an empty text are refused.
std::optional<int> wholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<WindowPlacement> readWindowPlacement(const std::filesystem::path& file) {
    const Result<SettingsValues> values = SettingsFile(file).values();
    if (!values) {
        return std::nullopt;
    }
    const auto number = [&](const char* key) { return wholeNumber(values->read(kSection, key)); };
    const std::optional<int> x = number(kKeyX);
    const std::optional<int> y = number(kKeyY);
    const std::optional<int> width = number(kKeyWidth);
    const std::optional<int> height = number(kKeyHeight);
    // One bad number discards the whole placement. A negative x or y is accepted, since a screen
    // left of or above the main one has such coordinates.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) {
        return std::nullopt;
    }
    return WindowPlacement{QRect(*x, *y, *width, *height),
                           values->read(kSection, kKeyMaximized) == "1"};
}

Status writeWindowPlacement(const std::filesystem::path& file, const WindowPlacement& placement) {
    const QRect& g = placement.geometry;
    return SettingsFile(file).write({{kSection, kKeyX, std::to_string(g.x())},
                                     {kSection, kKeyY, std::to_string(g.y())},
                                     {kSection, kKeyWidth, std::to_string(g.width())},
                                     {kSection, kKeyHeight, std::to_string(g.height())},
                                     {kSection, kKeyMaximized, placement.maximized ? "1" : "0"}});
}

QRect windowGeometryOn(const QRect& area, const std::optional<QRect>& saved) {
    QRect framed;
    if (saved) {
        // A saved inside of 800 x 600 is fitted as a frame of 816 x 640.
        framed = QRect(saved->topLeft(), saved->size() + kFrameRoom);
    } else {
        framed = QRect(QPoint(), kPreferredSize + kFrameRoom);
        framed.moveCenter(area.center());
    }
    // The size is cut first, so that the upper limits below cannot fall under the lower ones,
    // which std::clamp requires. On an area from 0 to 1919 a frame 816 wide may start at 1104 at
    // most, so a saved x of 3000 becomes 1104.
    const QSize size = framed.size().boundedTo(area.size());
    const int x = std::clamp(framed.x(), area.left(), area.right() - size.width() + 1);
    const int y = std::clamp(framed.y(), area.top(), area.bottom() - size.height() + 1);
    // On an area no wider than 16 or no higher than 40, taking off the frame's room would leave no
    // inside, so each side is kept at 1 or more.
    return {QPoint(x, y), (size - kFrameRoom).expandedTo(QSize(1, 1))};
}

}  // namespace quobix
