#pragma once
// Where the main window stands and how large it is, kept from one program start to the next
// in a small state file beside the settings file (window.ini in the options folder, the same
// key=value format). What is read is checked and fitted to the screens there are now, so a
// damaged file or a smaller screen never puts the window off the screen or makes it larger
// than the screen.

#include <QRect>
#include <filesystem>
#include <optional>

#include "base/result.h"

namespace quobix {

inline constexpr const char* kWindowStateFileName = "window.ini";

struct WindowPlacement {
    // The window's normal (not maximized) placement: the position of its frame, the size of
    // its inside.
    QRect geometry;
    bool maximized = false;
};

// The placement kept in `file`; std::nullopt when there is none, or it is not a whole
// placement of positive size.
std::optional<WindowPlacement> readWindowPlacement(const std::filesystem::path& file);
Status writeWindowPlacement(const std::filesystem::path& file, const WindowPlacement& placement);

// Where the window goes on a screen whose free area is `area`, as the position of its frame
// and the size of its inside: the saved geometry shrunk and moved so that the window and its
// frame are inside the area; without one, a size large enough for the collection tab (never
// larger than the area), centred.
QRect windowGeometryOn(const QRect& area, const std::optional<QRect>& saved);

}  // namespace quobix
