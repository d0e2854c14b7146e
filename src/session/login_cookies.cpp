#include "session/login_cookies.h"

#include "web/cookie_persistence.h"

namespace quobix {

LoginCookies::LoginCookies(const std::filesystem::path& optionsDir)
    : m_trimmed(web::loadTrimmedCookieFile(store(), web::cookieFilePath(optionsDir))),
      m_persistence(
          std::make_unique<web::CookiePersistence>(store(), web::cookieFilePath(optionsDir))) {}

LoginCookies::~LoginCookies() = default;

const std::filesystem::path& LoginCookies::file() const {
    return m_persistence->file();
}

}  // namespace quobix
