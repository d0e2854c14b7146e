#pragma once
// One cookie as the jar, the cookie file and the login browser exchange it.

#include <cstdint>
#include <string>

namespace quobix::web {

struct Cookie {
    std::string domain;              // lower-case, no leading dot
    bool includeSubdomains = false;  // a Domain attribute was given
    std::string path = "/";
    bool secure = false;
    bool httpOnly = false;
    std::int64_t expires = 0;  // seconds since 1970 (UTC); 0 for a session cookie
    std::string name;
    std::string value;

    bool operator==(const Cookie&) const = default;
    bool sameSlot(const Cookie& other) const;  // same domain, path and name: one replaces the other
    bool expiredAt(std::int64_t now) const;
};

}  // namespace quobix::web
