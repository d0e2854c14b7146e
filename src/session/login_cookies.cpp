#include "session/login_cookies.h"

#include <utility>

#include "web/cookie_persistence.h"
#include "web/cookie_store.h"

namespace quobix {

LoginCookies::LoginCookies(const std::filesystem::path& optionsDir)
    : m_trimmed(web::loadTrimmedCookieFile(store(), web::cookieFilePath(optionsDir))),
      m_persistence(
          std::make_unique<web::CookiePersistence>(store(), web::cookieFilePath(optionsDir))) {}

LoginCookies::~LoginCookies() = default;

web::CookieStore& LoginCookies::store() {
    return web::CookieStore::system();
}

const std::filesystem::path& LoginCookies::file() const {
    return m_persistence->file();
}

std::vector<web::Cookie> storedCookies(const web::CookieStore& store) {
    return store.cookies();
}

void keepBrowserCookie(web::CookieStore& store, web::Cookie cookie) {
    store.set(std::move(cookie));
}

void dropBrowserCookie(web::CookieStore& store, const web::Cookie& cookie) {
    store.removeIfUnchanged(cookie);
}

}  // namespace quobix
