/*
 * Hands an address to Qt's desktop services and returns their result.
 */
#include "gui/url_opener.h"

#include <QDesktopServices>

namespace quobix {

bool openWithDesktop(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

}  // namespace quobix
