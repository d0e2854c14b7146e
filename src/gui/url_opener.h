#pragma once
// Opening an address or a file with the desktop's own programs. The windows that do it take
// the opener as a seam, so that tests can see what was opened, or find no program for it.

#include <QUrl>
#include <functional>

namespace quobix {

// False when no program took the address.
using UrlOpener = std::function<bool(const QUrl&)>;

// The desktop's default program for the address (QDesktopServices).
bool openWithDesktop(const QUrl& url);

}  // namespace quobix
