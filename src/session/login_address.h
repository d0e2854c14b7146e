#pragma once
// The address the login window opens. It starts empty and then means the marketplace's
// login page; a worker that meets the security check points it at the item's detail page,
// so the user can solve the captcha there; a run start that opens the login window points
// it back at the login page. Safe from any thread.

#include <mutex>
#include <string>

#include "shell/hosts.h"

namespace quobix {

// The marketplace's login page: "http://" + the login host + "/" (or the host's own origin
// when the setting is one); "" when the login host is empty.
std::string loginPageAddress(const Hosts& hosts);

class LoginAddress {
public:
    // The address to open: the stored one, or the login page when none is stored (which is
    // then stored, as the first opening of the window does).
    std::string current(const Hosts& hosts);

    void set(std::string address);
    void resetToLoginPage(const Hosts& hosts);

    // The stored text as it stands ("" until first used).
    std::string stored() const;

private:
    mutable std::mutex m_mutex;
    std::string m_address;
};

}  // namespace quobix
