#pragma once
// The login cookies as text, for the requests that must carry them explicitly (the 1688
// posting form): what the shared store holds for an address, HttpOnly cookies included.

#include <string>
#include <string_view>

namespace quobix::web {

// The Cookie text the store holds for `url`'s host and path as a plain-HTTP page there sees
// it (secure cookies left out, whatever the scheme): the cookies a page's script could see,
// merged with the full set (HttpOnly ones included) by Cookie merge, so each name comes once,
// spaces are gone and "=deleted" cookies are dropped. Never cut at any length: a logged-in
// seller's cookie text is often long. "" when the store holds nothing for the address or it
// is no address.
std::string readCookies(std::string_view url);

}  // namespace quobix::web
