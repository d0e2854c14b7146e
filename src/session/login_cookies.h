#pragma once
// The seller's login as the options folder keeps it (cookies.txt): loaded into the program's
// cookie store when a front end starts, and from then on every change to the cookies is
// written back shortly after it happens, and what is left unwritten when the front end ends.
// The desktop program's login window exchanges the cookies with its browser.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "web/cookie.h"  // IWYU pragma: export

namespace quobix {
namespace web {
class CookiePersistence;
class CookieStore;
}  // namespace web

class LoginCookies {
public:
    explicit LoginCookies(const std::filesystem::path& optionsDir);
    // Writes what is left unwritten.
    ~LoginCookies();
    LoginCookies(const LoginCookies&) = delete;
    LoginCookies& operator=(const LoginCookies&) = delete;

    // The program's cookie store, which every request reads.
    static web::CookieStore& store();
    // The cookie file the login is kept in.
    const std::filesystem::path& file() const;
    // The Run log line of a cookie file that held more than the jar keeps (it was written
    // back trimmed); "" when nothing was left out.
    const std::string& trimmed() const { return m_trimmed; }

private:
    std::string m_trimmed;  // before the persistence: set while the file is loaded
    std::unique_ptr<web::CookiePersistence> m_persistence;
};

// The login browser's side of a cookie store: the cookies it starts with, a cookie it
// gained (it replaces the one of its slot), and a cookie it dropped (left alone when a
// request has set that slot anew since).
std::vector<web::Cookie> storedCookies(const web::CookieStore& store);
void keepBrowserCookie(web::CookieStore& store, web::Cookie cookie);
void dropBrowserCookie(web::CookieStore& store, const web::Cookie& cookie);

}  // namespace quobix
