#include "web/read_cookies.h"

#include "web/cookie_merge.h"
#include "web/cookie_store.h"

namespace quobix::web {

std::string readCookies(std::string_view address) {
    const std::string url = "http://" + std::string(address);
    const CookieStore& store = CookieStore::system();
    std::string ordinary = store.cookieTextFor(url, false);
    std::string all = store.cookieTextFor(url, true);
    return cookieMerge(ordinary, all);
}

}  // namespace quobix::web
