#pragma once
// The system cookie store: one in-process jar for every request that passes no Cookie text.
// A cookie that an answer sets is carried by the next such request to that host, from any
// thread; the login browser will put its cookies in here and read them back, and the
// settings folder can keep them between program runs (Netscape cookie-file lines).
//
// The engine does not hand this jar to libcurl's share interface: libcurl does not support
// sharing cookies between concurrent threads. Each transfer instead starts from a snapshot of
// the store in its own handle (libcurl still decides which cookies go where) and hands back
// only what its answers changed.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/listener_list.h"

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

// A cookie as one line of a Netscape cookie file (and of libcurl's cookie list), and back.
std::string toNetscapeLine(const Cookie& cookie);
std::optional<Cookie> fromNetscapeLine(std::string_view line);

class CookieStore {
public:
    // The one store of the process.
    static CookieStore& system();

    CookieStore() = default;
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    // Every cookie that has not expired, oldest first.
    std::vector<Cookie> cookies() const;
    // Adds the cookie, replacing the one in the same slot.
    void set(Cookie cookie);
    // False when there was no such cookie.
    bool remove(std::string_view domain, std::string_view path, std::string_view name);
    // Removes the cookie in the slot of `cookie` only while it still holds that value: a
    // browser dropping its old copy must not take away a newer one a request has stored.
    bool removeIfUnchanged(const Cookie& cookie);
    void clear();

    // The Cookie text ("a=1; b=2") that a request to `url` carries: domain, path, secure and
    // expiry rules applied, longer paths first. Without `withHttpOnly`, HttpOnly cookies are
    // left out, as a page's script would see the jar.
    std::string cookieTextFor(std::string_view url, bool withHttpOnly = true) const;

    // Grows by one with every change, whoever made it: a cheap way to ask "anything new?".
    std::uint64_t changeCount() const;
    // Called after every change, on the thread that made it, without the store's lock held.
    // removeListener waits for a call of that listener in progress on another thread; after
    // it the listener is never called again.
    using Listener = std::function<void()>;
    int addListener(Listener listener);
    void removeListener(int id);

    // For the engine: takes what one transfer's handle held before and after it ran, and
    // applies the difference (new or changed cookies, and ones the answers removed).
    void applyTransfer(const std::vector<Cookie>& before, const std::vector<Cookie>& after);

private:
    void changed();

    mutable std::mutex m_mutex;
    std::vector<Cookie> m_cookies;
    std::uint64_t m_changeCount = 0;
    ListenerList<> m_listeners;
};

}  // namespace quobix::web
