/*
 * Keeps the login window's address behind a mutex and falls back to the login page while none is
 * stored.
 */
#include "session/login_address.h"

#include <utility>

namespace quobix {

std::string loginPageAddress(const Hosts& hosts) {
    const std::string origin = hosts.origin(HostKey::Login, "http");
    return origin.empty() ? std::string() : origin + "/";
}

std::string LoginAddress::current(const Hosts& hosts) {
    std::lock_guard lock(m_mutex);
    if (m_address.empty()) {
        m_address = loginPageAddress(hosts);
    }
    return m_address;
}

void LoginAddress::set(std::string address) {
    std::lock_guard lock(m_mutex);
    m_address = std::move(address);
}

// Takes no lock here: set() locks the same non-recursive mutex, so holding it already would
// deadlock.
void LoginAddress::resetToLoginPage(const Hosts& hosts) {
    set(loginPageAddress(hosts));
}

std::string LoginAddress::stored() const {
    std::lock_guard lock(m_mutex);
    return m_address;
}

}  // namespace quobix
