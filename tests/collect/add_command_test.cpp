// What the Add command says about a list longer than a run takes.

#include "collect/add_command.h"

#include <gtest/gtest.h>

#include <string>

#include "collect/item_list.h"
#include "shell/hosts.h"
#include "shell/run_log.h"
#include "support/web_test_helpers.h"
#include "text/encoding.h"

namespace quobix {
namespace {

// Runs the Add command against a local web server and reads the outcome from the item list, the
// run log and the requests the server received. The first test fills a list to a chosen length,
// adds pasted lines, and checks whether the log warns that the list is longer than one run takes.
// The second gives an offer's address while a listing or shop mode is chosen and expects one plain
// row. Both point the detail host at the local server, so the offer pages come from there.
class AddCommandCapTest : public test::WebServerTest {};

TEST_F(AddCommandCapTest, AnAddThatTakesTheListPastARunsCapSaysByHowMuch) {
    for (const std::string id : {"622334455601", "622334455602", "622334455603"}) {
        server.serve(
            "/offer/" + id + ".html",
            test::page(test::toGbk("<title>宝贝" + id + "</title>offer_id:\"" + id + "\",")));
    }
    Hosts hosts;
    // Without this the pasted ids, which carry no host, would not lead to the test server.
    hosts.set(HostKey::Detail, url(""));
    const std::string capLine = "每次生成数据包最多采集 1000 个";
    // The limit itself is allowed: 997 + 3 = 1000 gives no warning, 998 + 3 = 1001 is 1 too many,
    // and 1200 + 1 = 1201 is 201 too many.
    const struct {
        std::size_t before;
        std::string added;  // the pasted lines
        const char* says;   // "" for no cap line
    } cases[] = {
        {997, "622334455601\r\n622334455602\r\n622334455603", ""},  // 1000: a run takes it
        {998, "622334455601\r\n622334455602\r\n622334455603", "现有 1001 个宝贝，超出 1 个"},
        {1200, "622334455601", "现有 1201 个宝贝，超出 201 个"},
        {1200, "not an address", ""},  // nothing added: nothing new to say
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        ItemList list;
        for (std::size_t i = 0; i < c.before; ++i) {
            // The ids run from 100000 to 101199 at most, so none equals one of the pasted ids.
            list.append({{"宝贝", "", "", std::to_string(100000 + i)}});
        }
        MemoryRunLog log;
        const AddCommandSetup setup{.list = list, .log = log, .hosts = hosts};
        runAddCommand(AddRequest{CollectionMode::Single, c.added}, setup);
        const std::string text = log.text();
        if (*c.says == '\0') {
            EXPECT_EQ(text.find(capLine), std::string::npos) << text;
        } else {
            // Both parts are required: the numbers for this list, and the sentence that states the
            // limit.
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
            EXPECT_NE(text.find(capLine), std::string::npos) << text;
        }
    }
}

TEST_F(AddCommandCapTest, AnOfferAddressInListingOrShopModeIsAddedAsASingleItem) {
    server.serve("/offer/622334455601.html",
                 test::page(test::toGbk("<title>宝贝</title>offer_id:\"622334455601\",")));
    Hosts hosts;
    hosts.set(HostKey::Detail, url(""));
    for (const CollectionMode mode : {CollectionMode::Listing, CollectionMode::Shop}) {
        ItemList list;
        MemoryRunLog log;
        // The server outlives a turn of the loop, so the requests of the mode before would
        // otherwise be counted in this one.
        server.clearRequests();
        const AddCommandSetup setup{.list = list, .log = log, .hosts = hosts};
        const AddCommandResult result =
            runAddCommand(AddRequest{mode, url("/offer/622334455601.html")}, setup);
        EXPECT_EQ(result.rowsAdded, 1U);
        EXPECT_FALSE(result.listing.has_value());
        // Stops the test here if the list is empty, because the next line reads row 0.
        ASSERT_EQ(list.rowCount(), 1U);
        EXPECT_EQ(list.row(0).id, "622334455601");
        EXPECT_NE(log.text().find(kLogOfferAddedAsSingleItem), std::string::npos) << log.text();
        EXPECT_EQ(log.text().find("分类地址输入不正确"), std::string::npos) << log.text();
        EXPECT_EQ(server.requests().size(), 1U) << "the offer's page alone, no listing probe";
    }
}

}  // namespace
}  // namespace quobix
