/*
 * Queries the system cookie store twice for one address, without and then with HttpOnly cookies,
 * and merges both texts.
 */
#include "web/read_cookies.h"

#include "web/address.h"
#include "web/cookie_merge.h"
#include "web/cookie_store.h"

namespace quobix::web {

std::string readCookies(std::string_view url) {
    const std::optional<Address> address = Address::parse(url, true);
    if (!address) {
        return {};
    }
    // The query is dropped: an https address ending in /a?b=1 is looked up as http with path /a.
    const std::string plain = "http://" + address->hostAndPort() + address->path();
    const CookieStore& store = CookieStore::system();
    std::string ordinary = store.cookieTextFor(plain, false);
    std::string all = store.cookieTextFor(plain, true);
    return cookieMerge(ordinary, all);
}

}  // namespace quobix::web
