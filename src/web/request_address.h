#pragma once
// The address a request goes to, as libcurl is given it: one absolute address whose path
// keeps the caller's percent-escapes as written.

#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

namespace quobix::web::detail {

// A host name the engines are willing to hand to the resolver: anything else (spaces, user
// information, a second scheme) is an address that cannot be opened.
bool plausibleHost(std::string_view host);

// `url` taken apart by the rules of url_parts.h ("http://" assumed without a scheme, HTTPS
// when the first five characters say "https") and put together again for libcurl; "" when
// the address cannot be opened (no plausible host, a port out of range, or anything libcurl
// would refuse), so that an engine can leave everything unchanged before it sends a byte.
std::string requestAddress(std::string_view url);

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using ParsedUrl = std::unique_ptr<CURLU, UrlDeleter>;

// An absolute address as libcurl's parser holds it, the path as given; null when libcurl
// refuses it.
ParsedUrl parseAddress(const std::string& absolute);

}  // namespace quobix::web::detail
