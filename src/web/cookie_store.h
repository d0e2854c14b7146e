#pragma once
// The system cookie store: one in-process jar for every request that passes no Cookie text.
// A cookie that an answer sets is carried by the next such request to that host, from any
// thread; the login browser will put its cookies in here and read them back, and the
// settings folder can keep them between program runs (Netscape cookie-file lines).
//
// The engine does not hand this jar to libcurl's share interface: libcurl does not support
// sharing cookies between concurrent threads. Each transfer instead starts from a snapshot of
// the cookies of its address's site in its own handle (libcurl still decides which cookies go
// where) and hands back only what its answers changed.
//
// The jar is bounded as a browser's is, so that a server setting new cookies in every answer
// can neither grow it (and every transfer that loads it) without end nor fill the cookie
// file: at most kMaxCookiesPerHost cookies of one domain and kMaxCookies in all, the oldest
// dropped first when a new one would pass either. The figures are Firefox's
// (network.cookie.maxPerHost, network.cookie.maxNumber); Chrome keeps 180 per domain and
// about 3000 in all, and RFC 6265 asks a client for at least 50 and 3000.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/listener_list.h"
#include "web/cookie.h"

namespace quobix::web {

// A cookie as one line of a Netscape cookie file (and of libcurl's cookie list), and back.
std::string toNetscapeLine(const Cookie& cookie);
std::optional<Cookie> fromNetscapeLine(std::string_view line);

inline constexpr std::size_t kMaxCookiesPerHost = 180;
inline constexpr std::size_t kMaxCookies = 3000;

// The part of a host that its cookies may be shared across: the last two labels of a name
// ("detail.1688.com" gives "1688.com"), an address literal whole.
std::string cookieSiteOf(std::string_view host);

class CookieStore {
public:
    // The one store of the process.
    static CookieStore& system();

    CookieStore() = default;
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    // Every cookie that has not expired, oldest first.
    std::vector<Cookie> cookies() const;
    // The cookies a transfer to `host` and its redirects within the host's site may need:
    // those of the site's domains, oldest first. A transfer never loads another site's.
    std::vector<Cookie> cookiesForSite(std::string_view host) const;
    std::size_t size() const;  // every cookie held, expired ones not yet dropped included
    // Adds the cookie, replacing the one in the same slot; returns how many older cookies
    // the bounds dropped to make room.
    std::size_t set(Cookie cookie);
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
    // With the lock held: puts `cookie` in its slot and enforces the bounds. Returns whether
    // anything changed; adds what the bounds dropped to `dropped`.
    bool admitLocked(Cookie cookie, std::size_t& dropped);
    std::vector<Cookie>::iterator eraseLocked(std::vector<Cookie>::iterator slot);

    mutable std::mutex m_mutex;
    std::vector<Cookie> m_cookies;                           // oldest first
    std::unordered_map<std::string, std::size_t> m_perHost;  // cookies held per domain
    std::uint64_t m_changeCount = 0;
    ListenerList<> m_listeners;
};

}  // namespace quobix::web
