/*
 * Checks how an offer address is picked out of pasted text, first as plain text functions and then
 * through a whole collection. The first two tests need no server: a default Hosts supplies the
 * address that a bare id is completed to. The fixture test points the Detail host at the local
 * test server, so that a completed id and a pasted address lead to the same place. It then runs
 * the same buffer twice, without and with a pace, against one server whose request record spans
 * both runs.
 */
#include "collect/pasted_address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "collect/add_command.h"
#include "collect/item_list.h"
#include "shell/hosts.h"
#include "shell/run_log.h"
#include "support/fake_marketplace.h"
#include "support/web_test_helpers.h"

namespace quobix {
namespace {

TEST(PastedAddress, TakesTheAddressAsSellersPasteIt) {
    struct Case {
        std::string pasted;
        std::string address;
    };
    const std::string offer = "https://detail.1688.com/offer/622334455667.html";
    // Digits alone count as an id at six and at twelve places, but not at five or at 21. Text that
    // yields no address comes back unchanged instead of empty, so a later step can still quote
    // what was pasted.
    const std::vector<Case> cases{
        {offer, offer},
        {" 622334455667 ", offer},  // a bare offer id
        {"123456", "https://detail.1688.com/offer/123456.html"},
        {"12345", "12345"},                            // too short for an id
        {std::string(21, '7'), std::string(21, '7')},  // too long
        {"【1688】优质连衣裙 " + offer + "?spm=a.b 点击链接直接打开", offer + "?spm=a.b"},
        {"看看这个：" + offer + "。谢谢", offer},  // up to the Chinese stop
        {"HTTPS://DETAIL.1688.COM/offer/1.html, and http://x/2",
         "HTTPS://DETAIL.1688.COM/offer/1.html"},
        {offer + ".", offer},  // a sentence's full stop
        {"(" + offer + ")", offer},
        {"请输入宝贝地址", "请输入宝贝地址"},  // nothing to take
        {"javascript:alert(1)//detail.1688.com/", "javascript:alert(1)//detail.1688.com/"},
        {"", ""},
    };
    const Hosts hosts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        EXPECT_EQ(pastedAddress(c.pasted, hosts), c.address);
    }
}

TEST(PastedAddress, EveryLineOfABufferKeepsItsPlace) {
    // Three lines go in and three come out: the empty middle one stays, and the third loses its
    // leading blank and the words on both sides of its address.
    EXPECT_EQ(pastedAddresses("622334455667\r\n\r\n 分享 https://a.example/x 打开", Hosts()),
              "https://detail.1688.com/offer/622334455667.html\r\n\r\nhttps://a.example/x");
}

class PastedAddressCollectTest : public test::WebServerTest {};

TEST_F(PastedAddressCollectTest, AShareTextAndABareIdAreCollected) {
    for (const std::string id : {"622334455667", "622334455668"}) {
        server.serve(
            "/offer/" + id + ".html",
            test::page(test::toGbk("<title>宝贝" + id + "</title>offer_id:\"" + id + "\",")));
    }
    Hosts hosts;
    // Has to be set before the run: it turns the bare 622334455668 into an address on the test
    // server instead of the default detail host.
    hosts.set(HostKey::Detail, url(""));
    ItemList list;
    MemoryRunLog log;
    const AddCommandSetup setup{.list = list, .log = log, .hosts = hosts};
    const std::string buffer = "【1688】宝贝 " + url("/offer/622334455667.html") +
                               " 点击链接直接打开\r\n622334455668\r\n请输入宝贝地址";
    EXPECT_EQ(runAddCommand(AddRequest{CollectionMode::Single, buffer}, setup).rowsAdded, 2u);
    ASSERT_EQ(list.rowCount(), 2u);
    EXPECT_EQ(list.row(0).address, url("/offer/622334455667.html"));
    EXPECT_EQ(list.row(1).address, url("/offer/622334455668.html"));
    EXPECT_EQ(list.row(1).id, "622334455668");
    // The line that gave nothing is named in its failure line.
    EXPECT_EQ(log.lines().back().substr(log.lines().back().find("  地址")),
              "  地址输入不正确，未识别到宝贝！：请输入宝贝地址\r\n");

    // With a pace, the two pages are asked for that far apart, in either order (less what
    // the way to the server may shift them).
    const std::chrono::milliseconds pace(300);
    ItemList paced;
    const AddCommandSetup pacedSetup{.list = paced, .log = log, .hosts = hosts, .pace = pace};
    EXPECT_EQ(runAddCommand(AddRequest{CollectionMode::Single, buffer}, pacedSetup).rowsAdded, 2u);
    const auto first = server.requestsTo("/offer/622334455667.html");
    const auto second = server.requestsTo("/offer/622334455668.html");
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    // Index 0 is the request of the run without a pace, index 1 that of the paced run. With a pace
    // of 300 ms the gap has to be at least 250 ms.
    const auto [earlier, later] = std::minmax(first[1].arrivedAt, second[1].arrivedAt);
    EXPECT_GE(later - earlier, pace - std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace quobix
