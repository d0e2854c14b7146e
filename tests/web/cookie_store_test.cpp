#include "web/cookie_store.h"

#include <gtest/gtest.h>

#include <ctime>

#include "web/curl_transfer.h"

namespace quobix::web {
namespace {

// Sets the four text fields and leaves the flags and the expiry at the defaults of Cookie, so a
// test sets those itself. The domain is passed on as written: ".A.com" is not normalised here.
Cookie cookie(std::string domain, std::string name, std::string value, std::string path = "/") {
    Cookie c;
    c.domain = std::move(domain);
    c.name = std::move(name);
    c.value = std::move(value);
    c.path = std::move(path);
    return c;
}

// Expiry counts seconds since 1970. It is taken from the clock because libcurl drops expired
// cookies, so a fixed date would one day fail the round trip.
std::int64_t inOneDay() {
    return static_cast<std::int64_t>(std::time(nullptr)) + 86400;
}

TEST(CookieStore, NetscapeLinesSurviveARoundTripThroughLibcurl) {
    // The engine relies on libcurl handing back exactly what it was given, or every request
    // would look like a change to every cookie.
    Cookie session = cookie("127.0.0.1", "sid", "abc");
    // "=" and ";" separate cookies in a header but are plain text in a line split by tabs, so this
    // value must come back whole.
    Cookie wide = cookie("1688.com", "cna", "x=y;z", "/offer");
    wide.includeSubdomains = true;
    wide.httpOnly = true;
    wide.expires = inOneDay();
    Cookie secure = cookie("login.example.com", "t", "1");
    secure.secure = true;
    const std::vector<Cookie> cookies = {session, wide, secure};

    for (const Cookie& c : cookies) {
        EXPECT_EQ(fromNetscapeLine(toNetscapeLine(c)), c) << toNetscapeLine(c);
    }
    const detail::EasyHandle handle = detail::newTransferHandle();
    detail::loadCookies(handle.get(), cookies);
    std::vector<Cookie> back = detail::handleCookies(handle.get());
    // Equal counts plus finding each cookie shows that nothing was lost or added, without relying
    // on the order libcurl lists them in.
    ASSERT_EQ(back.size(), cookies.size());
    for (const Cookie& c : cookies) {
        EXPECT_NE(std::find(back.begin(), back.end(), c), back.end()) << toNetscapeLine(c);
    }
}

TEST(CookieStore, RejectsMalformedNetscapeLines) {
    // A full line has seven fields split by tabs: domain, subdomain flag, path, secure flag,
    // expiry, name and value.
    EXPECT_FALSE(fromNetscapeLine(""));
    EXPECT_FALSE(fromNetscapeLine("# Netscape HTTP Cookie File"));
    EXPECT_FALSE(fromNetscapeLine("a.com\tFALSE\t/\tFALSE\t0\tname"));        // no value field
    EXPECT_FALSE(fromNetscapeLine("a.com\tFALSE\t/\tFALSE\tsoon\tname\tv"));  // expiry
    EXPECT_FALSE(fromNetscapeLine("a.com\tFALSE\t/\tFALSE\t0\t\tv"));         // no name
    // A domain that would start its line with "#" once written back.
    EXPECT_FALSE(fromNetscapeLine(".#a.com\tFALSE\t/\tFALSE\t0\tname\tv"));
    // The tab after the name makes the value present but empty, which is allowed. The line ending
    // must not become part of it.
    const auto empty = fromNetscapeLine(".A.com\tTRUE\t/\tFALSE\t0\tname\t\r\n");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->domain, "a.com");
    EXPECT_EQ(empty->value, "");
}

TEST(CookieStore, CookieTextForAnAddressFollowsDomainPathSecureAndExpiry) {
    CookieStore store;
    Cookie wide = cookie("1688.com", "wide", "1");
    wide.includeSubdomains = true;
    store.set(wide);
    store.set(cookie("detail.1688.com", "host", "2"));
    store.set(cookie("detail.1688.com", "deep", "3", "/offer"));
    Cookie secure = cookie("detail.1688.com", "sec", "4");
    secure.secure = true;
    store.set(secure);
    Cookie old = cookie("detail.1688.com", "old", "5");
    old.expires = 1000;
    store.set(old);

    // "deep" leads because its path is longer; "wide" and "host" share "/" and keep the order they
    // were set in. Without a scheme the secure cookie stays out, as over http.
    EXPECT_EQ(store.cookieTextFor("detail.1688.com/offer/1.html"), "deep=3; wide=1; host=2");
    EXPECT_EQ(store.cookieTextFor("https://detail.1688.com/offer"),
              "deep=3; wide=1; host=2; sec=4");
    // "/offers" starts with "/offer" but has no slash after it, so "deep" does not match.
    EXPECT_EQ(store.cookieTextFor("http://detail.1688.com/offers"), "wide=1; host=2");
    EXPECT_EQ(store.cookieTextFor("http://s.1688.com/"), "wide=1");
    EXPECT_EQ(store.cookieTextFor("http://x1688.com/"), "");
    EXPECT_EQ(store.cookies().size(), 4u);  // the expired one is not listed
}

TEST(CookieStore, SetReplacesRemoveDropsAndListenersHearEveryChange) {
    CookieStore store;
    int heard = 0;
    const int id = store.addListener([&] { ++heard; });
    store.set(cookie("a.com", "x", "1"));
    store.set(cookie(".A.com", "x", "2"));  // same slot: the domain is normalised
    store.set(cookie("a.com", "x", "2"));   // no change, no news
    ASSERT_EQ(store.cookies().size(), 1u);
    EXPECT_EQ(store.cookies()[0].value, "2");
    EXPECT_FALSE(store.remove("a.com", "/", "y"));
    EXPECT_TRUE(store.remove("a.com", "/", "x"));
    // The first set, the replacement and the successful remove make three; the repeated set and
    // the failed remove add nothing.
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(store.changeCount(), 3u);
    store.removeListener(id);
    store.set(cookie("a.com", "x", "1"));
    store.clear();
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(store.changeCount(), 5u);
    EXPECT_TRUE(store.cookies().empty());
}

TEST(CookieStore, ATransferAppliesOnlyWhatItChanged) {
    CookieStore store;
    const Cookie keep = cookie("a.com", "keep", "1");
    const Cookie gone = cookie("a.com", "gone", "1");
    const Cookie raced = cookie("a.com", "raced", "1");
    store.set(keep);
    store.set(gone);
    store.set(raced);
    // This snapshot is what the transfer started from. A cookie missing from its result is deleted
    // only if the store still holds the snapshot's value.
    const std::vector<Cookie> before = store.cookies();

    // Meanwhile another transfer replaced "raced" and added "other".
    store.set(cookie("a.com", "raced", "2"));
    store.set(cookie("a.com", "other", "1"));

    // This transfer's answers deleted "gone" and "raced" and set "fresh".
    store.applyTransfer(before, {keep, cookie("a.com", "fresh", "1")});
    std::vector<std::string> names;
    for (const Cookie& c : store.cookies())
        names.push_back(c.name + "=" + c.value);
    // "raced" was 1 in the snapshot and is 2 now, so the newer value stays, in its old place.
    // "other" is in neither list and is left alone.
    EXPECT_EQ(names, (std::vector<std::string>{"keep=1", "raced=2", "other=1", "fresh=1"}));

    const auto count = store.changeCount();
    store.applyTransfer(store.cookies(), store.cookies());
    EXPECT_EQ(store.changeCount(), count);
}

std::vector<std::string> namesOf(const std::vector<Cookie>& cookies) {
    std::vector<std::string> names;
    for (const Cookie& c : cookies)
        names.push_back(c.domain + ":" + c.name);
    return names;
}

TEST(CookieStore, OneHostKeepsItsNewestCookiesAndLeavesOtherHostsAlone) {
    CookieStore store;
    store.set(cookie("other.com", "login", "1"));
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < kMaxCookiesPerHost + 20; ++i)
        dropped += store.set(cookie("flood.com", "c" + std::to_string(i), "1"));
    // A cookie set again takes no new room.
    dropped += store.set(cookie("flood.com", "c199", "2"));
    EXPECT_EQ(dropped, 20u);
    EXPECT_EQ(store.size(), kMaxCookiesPerHost + 1);
    const std::vector<std::string> names = namesOf(store.cookies());
    EXPECT_EQ(names.front(), "other.com:login");
    EXPECT_EQ(names[1], "flood.com:c20");  // c0 to c19 were the oldest
    EXPECT_EQ(names.back(), "flood.com:c199");
}

TEST(CookieStore, TheWholeJarDropsItsOldestCookieAndExpiredOnesGoFirst) {
    CookieStore store;
    Cookie expired = cookie("0.example", "old", "1");
    expired.expires = 1;  // long past, but still held until room is needed
    store.set(expired);
    for (std::size_t i = 0; store.size() < kMaxCookies; ++i)
        store.set(cookie(std::to_string(i / 100) + ".example", "c" + std::to_string(i), "1"));
    ASSERT_EQ(store.size(), kMaxCookies);
    EXPECT_EQ(store.set(cookie("new.example", "first", "1")), 0u);  // the expired one made room
    EXPECT_EQ(store.set(cookie("new.example", "second", "1")), 1u);
    const std::vector<std::string> names = namesOf(store.cookies());
    EXPECT_EQ(names.size(), kMaxCookies);
    EXPECT_EQ(names.front(), "0.example:c1");  // c0 was the oldest live one
    EXPECT_EQ(names.back(), "new.example:second");
}

TEST(CookieStore, ATransferLoadsOnlyTheCookiesOfItsSite) {
    CookieStore store;
    Cookie wide = cookie("1688.com", "cna", "1");
    wide.includeSubdomains = true;
    store.set(wide);
    store.set(cookie("detail.1688.com", "page", "1"));
    store.set(cookie("login.taobao.com", "tb", "1"));
    store.set(cookie("not1688.com", "lookalike", "1"));
    store.set(cookie("127.0.0.1", "local", "1"));
    store.set(cookie("0.0.1", "ip-suffix", "1"));

    const struct {
        std::string host;
        std::vector<std::string> names;
    } cases[] = {
        {"detail.1688.com", {"1688.com:cna", "detail.1688.com:page"}},
        {"WWW.1688.com", {"1688.com:cna", "detail.1688.com:page"}},
        {"taobao.com", {"login.taobao.com:tb"}},
        {"127.0.0.1", {"127.0.0.1:local"}},
        {"localhost", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesOf(store.cookiesForSite(c.host)), c.names) << c.host;
}

TEST(CookieStore, ATransferThatSetsMoreThanTheBoundKeepsTheNewest) {
    CookieStore store;
    std::vector<Cookie> after;
    for (std::size_t i = 0; i < kMaxCookiesPerHost + 50; ++i)
        after.push_back(cookie("127.0.0.1", "c" + std::to_string(i), "1"));
    store.applyTransfer({}, after);
    const std::vector<Cookie> kept = store.cookies();
    ASSERT_EQ(kept.size(), kMaxCookiesPerHost);
    EXPECT_EQ(kept.front().name, "c50");
}

}  // namespace
}  // namespace quobix::web
