#pragma once
// The login cookies as text, for the requests that must carry them explicitly (the 1688
// posting form): what the shared store holds for an address, HttpOnly cookies included.

#include <string>
#include <string_view>

namespace quobix::web {

// The Cookie text the store holds for "http://" + `address` (host and path, no scheme):
// the cookies a page's script could see, merged with the full set (HttpOnly ones included)
// by Cookie merge, so each name comes once, spaces are gone and "=deleted" cookies are
// dropped. Never cut at any length: a logged-in seller's cookie text is often long.
// "" when the store holds nothing for the address.
std::string readCookies(std::string_view address);

}  // namespace quobix::web
