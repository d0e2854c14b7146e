/*
 * Holds the one process-wide set of transfer limits behind a mutex. Whole structs are copied in
 * and out under the lock, so a reader gets either the old set or the new one, not a mixture. The
 * scoped class builds on the same two functions.
 */
#include "web/web_settings.h"

#include <mutex>

namespace quobix::web {

namespace {

std::mutex g_settingsMutex;
WebSettings g_settings;

}  // namespace

std::chrono::milliseconds WebSettings::timeLimit(RequestKind kind) const {
    switch (kind) {
        case RequestKind::Picture:
            return pictureTimeLimit;
        case RequestKind::PropertyList:
            return propertyListTimeLimit;
        case RequestKind::Page:
            break;
    }
    return pageTimeLimit;
}

WebSettings webSettings() {
    std::lock_guard lock(g_settingsMutex);
    return g_settings;
}

void setWebSettings(const WebSettings& settings) {
    std::lock_guard lock(g_settingsMutex);
    g_settings = settings;
}

// m_previous is filled before the body installs the new set. Nested scopes must end in reverse
// order, or an older set overwrites a newer one.
ScopedWebSettings::ScopedWebSettings(const WebSettings& settings) : m_previous(webSettings()) {
    setWebSettings(settings);
}

ScopedWebSettings::~ScopedWebSettings() {
    setWebSettings(m_previous);
}

}  // namespace quobix::web
