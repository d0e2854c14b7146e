/*
 * Checks which host names count as marketplace pages, and that a pacer made from the same hosts
 * covers them.
 */
#include "shell/hosts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "web/request_pacer.h"

namespace quobix {
namespace {

TEST(Hosts, MarketplacePageHostsWidenToTheDomainOfANamedDetailHostOnly) {
    const Hosts defaults;
    const std::vector<std::string> names = marketplacePageHosts(defaults);
    EXPECT_NE(std::find(names.begin(), names.end(), "1688.com"), names.end())
        << "the shops live under the marketplace's domain";
    EXPECT_EQ(std::find(names.begin(), names.end(), "upload.taobao.com"), names.end());

    Hosts local;
    for (const HostKey key :
         {HostKey::Offer, HostKey::Spu, HostKey::Tmall, HostKey::Login, HostKey::Security}) {
        local.set(key, "");
    }
    // With the other keys cleared, this address is the single result, without scheme or port.
    local.set(HostKey::Detail, "http://127.0.0.1:8123");
    EXPECT_EQ(marketplacePageHosts(local), std::vector<std::string>{"127.0.0.1"})
        << "an address has no domain to widen to";

    // A zero interval yields a null pacer; at 300 ms, shop.1688.com is covered through its parent
    // domain 1688.com.
    EXPECT_EQ(marketplacePacer(std::chrono::milliseconds(0), defaults), nullptr);
    EXPECT_TRUE(marketplacePacer(std::chrono::milliseconds(300), defaults)->paces("shop.1688.com"));
}

}  // namespace
}  // namespace quobix
