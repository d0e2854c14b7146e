#pragma once
// The plain URL reader: the whole resource at an address, asked for with nothing but the
// address (no cookies, no extra header lines), the way the main pictures of an offer are
// read from the picture servers.

#include <string>
#include <string_view>

namespace quobix::web {

// The body at `url` ("http://" assumed without a scheme, redirects followed, the pictures'
// time limit); "" when the address cannot be opened or the transfer fails, is stopped or
// exceeds a limit.
std::string readUrl(std::string_view url);

}  // namespace quobix::web
