#include "session/login_cookies.h"

namespace quobix {

LoginCookies::LoginCookies(const std::filesystem::path& optionsDir)
    : m_trimmed(web::loadTrimmedCookieFile(store(), web::cookieFilePath(optionsDir))),
      m_persistence(store(), web::cookieFilePath(optionsDir)) {}

}  // namespace quobix
