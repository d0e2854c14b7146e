/*
 * Thread-safe access to a few shared session texts. Each method here takes the same mutex for its
 * whole body, and getters return copies, so no caller holds a reference into the guarded members.
 * Two getters called in a row may still see different moments.
 */
#include "session/session_state.h"

#include <utility>

namespace quobix {

std::string SessionState::savePath() const {
    std::lock_guard lock(m_mutex);
    return m_savePath;
}

void SessionState::setSavePath(std::string text) {
    std::lock_guard lock(m_mutex);
    m_savePath = std::move(text);
}

bool SessionState::savePathIsDefault() const {
    std::lock_guard lock(m_mutex);
    return m_savePath.empty() || m_savePath == kSavePathDefaultText;
}

PackageTexts SessionState::packageTexts() const {
    std::lock_guard lock(m_mutex);
    return m_packageTexts;
}

void SessionState::setPackageTexts(PackageTexts texts) {
    std::lock_guard lock(m_mutex);
    m_packageTexts = std::move(texts);
}

std::string SessionState::addressBuffer() const {
    std::lock_guard lock(m_mutex);
    return m_addressBuffer;
}

void SessionState::setAddressBuffer(std::string text) {
    std::lock_guard lock(m_mutex);
    m_addressBuffer = std::move(text);
}

}  // namespace quobix
