#pragma once
// How the engine takes an address apart. These are the product's own rules, not RFC 3986:
// an address without a scheme is taken as HTTP, and the path keeps the query.

#include <string>
#include <string_view>

namespace quobix::web {

// The host name, lower-cased, without the port ("" when the address has none).
std::string hostOf(std::string_view url);

// The port after the host, else 443 for an address starting with "https", else 80. A port
// text that holds no number reads as 0.
int portOf(std::string_view url);

// Everything from the first "/" after the host (query included), or "/".
std::string pathOf(std::string_view url);

}  // namespace quobix::web
