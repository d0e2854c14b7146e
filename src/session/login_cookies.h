#pragma once
// The seller's login as the options folder keeps it (cookies.txt): loaded into the program's
// cookie store when a front end starts, and from then on every change to the cookies is
// written back shortly after it happens, and what is left unwritten when the front end ends.
// The desktop program's login window exchanges the cookies with its browser.

#include <filesystem>
#include <memory>
#include <string>

#include "web/cookie_store.h"  // IWYU pragma: export (Cookie, CookieStore)

namespace quobix {
namespace web {
class CookiePersistence;
}

class LoginCookies {
public:
    explicit LoginCookies(const std::filesystem::path& optionsDir);
    // Writes what is left unwritten.
    ~LoginCookies();
    LoginCookies(const LoginCookies&) = delete;
    LoginCookies& operator=(const LoginCookies&) = delete;

    // The program's cookie store, which every request reads.
    static web::CookieStore& store() { return web::CookieStore::system(); }
    // The cookie file the login is kept in.
    const std::filesystem::path& file() const;
    // The Run log line of a cookie file that held more than the jar keeps (it was written
    // back trimmed); "" when nothing was left out.
    const std::string& trimmed() const { return m_trimmed; }

private:
    std::string m_trimmed;  // before the persistence: set while the file is loaded
    std::unique_ptr<web::CookiePersistence> m_persistence;
};

}  // namespace quobix
