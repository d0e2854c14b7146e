/*
 * Exercises the listing crawl against a test web server: building the address of one page,
 * fetching pages in order, appending their rows to an ItemList and writing messages to a
 * MemoryRunLog. ListingState carries the progress, with pageCounter as the last page done and
 * lastPage as the end, so a crawl begins at pageCounter + 1 and leaves the counter moved on. The
 * final test enters through runAddCommand instead, where a shop with many pages is crawled only
 * after a page range has been chosen.
 */
#include "collect/listing_crawl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "collect/add_command.h"
#include "collect/item_list.h"
#include "shell/hosts.h"
#include "shell/run_log.h"
#include "support/listing_pages.h"
#include "support/web_test_helpers.h"

namespace quobix {
namespace {

TEST(ListingPageAddress, OneFormPerModeAndKind) {
    struct Case {
        CollectionMode mode;
        ListingKind kind;
        std::string key;
        std::string address;
    };
    const std::vector<Case> cases{
        {CollectionMode::Shop, ListingKind::None, "",
         "http://shop.example/page/offerlist.htm?&pageNum=3"},
        {CollectionMode::Listing, ListingKind::ShopSearchByScid, "12",
         "http://shop.example/"
         "search.htm?&search=y&scid=12&viewType=grid&orderType=_hotsell&pageNum=3"},
        {CollectionMode::Listing, ListingKind::ShopSearchByCatId, "34",
         "http://shop.example/"
         "search.htm?&search=y&catId=34&viewType=grid&orderType=_hotsell&pageNum=3"},
        {CollectionMode::Listing, ListingKind::ListingAddress,
         "https://s.example/offerlist_1.htm?a=b",
         "https://s.example/offerlist_1.htm?a=b&pageNum=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ListingState state;
        state.mode = c.mode;
        state.kind = c.kind;
        state.key = c.key;
        state.host = "shop.example";
        EXPECT_EQ(listingPageAddress(state, 3), c.address);
    }
}

class ListingCrawlTest : public test::WebServerTest {
protected:
    ListingState shopState(int lastPage) const {
        ListingState state;
        state.mode = CollectionMode::Shop;
        state.host = url("").substr(std::string("http://").size());
        state.lastPage = lastPage;
        return state;
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const std::string& line : log.lines()) {
            // The time stamp ends at the first double space, which is kept because the expected
            // messages begin with it. A line without one would make substr throw, as find then
            // returns npos.
            out.push_back(line.substr(line.find("  ")));
        }
        return out;
    }

    ItemList list;
    MemoryRunLog log;
};

TEST_F(ListingCrawlTest, PagesOneByOneAFailedPageInTheMiddleStillLogged) {
    test::serveShopPages(server, {test::listedOffers(101, 2), {}, test::listedOffers(301, 1)});
    // Registered after serveShopPages so that page 2 answers with status 500 instead of an empty
    // list.
    server.serve("/page/offerlist.htm?&pageNum=2", test::page("", {}, 500));
    list.append(ItemRow{"已有", "", "", "1"});  // counts are of this crawl's rows only

    ListingState state = shopState(3);
    std::vector<std::size_t> pagesReported;
    CollectObserver observer;
    observer.progress = [&](std::size_t page, std::size_t last) {
        EXPECT_EQ(last, 3u);
        pagesReported.push_back(page);
    };
    // Pages give 2, 0 and 1 rows, so the crawl returns 3. The failed page neither ends the crawl
    // nor holds back the counter, and its log line repeats the running total of 2.
    EXPECT_EQ(crawlListing(state, list, log, observer), 3u);
    EXPECT_EQ(state.pageCounter, 3);
    EXPECT_EQ(pagesReported, (std::vector<std::size_t>{1, 2, 3}));
    // One row was there before and three are new, so the crawl's first row is at index 1.
    ASSERT_EQ(list.rowCount(), 4u);
    EXPECT_EQ(list.row(1),
              (ItemRow{"宝贝101", "1.00", "https://detail.1688.com/offer/101.html", "101"}));
    EXPECT_EQ(list.row(3).id, "301");
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "  线程：1  正在读取宝贝列表 第：  1 /3 页\r\n",
                              "  线程：1  读取成功，成功提取了：  2  个宝贝\r\n",
                              "  线程：1  正在读取宝贝列表 第：  2 /3 页\r\n",
                              "  线程：1  读取成功，成功提取了：  2  个宝贝\r\n",
                              "  线程：1  正在读取宝贝列表 第：  3 /3 页\r\n",
                              "  线程：1  读取成功，成功提取了：  3  个宝贝\r\n",
                              "  宝贝下载完成 【共提取了：  3  个宝贝】\r\n",
                          }));
    // One page at a time, in order.
    std::vector<std::string> targets;
    for (const auto& request : server.requests()) {
        targets.push_back(request.target);
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"/page/offerlist.htm?&pageNum=1",
                                                 "/page/offerlist.htm?&pageNum=2",
                                                 "/page/offerlist.htm?&pageNum=3"}));

    // Crawled again from a range: pages 2 to 3 only, duplicates appended.
    server.clearRequests();
    // Page 2 now counts as done, so only page 3 is fetched: one request, one more row, and 301 is
    // listed twice.
    state.pageCounter = 2;
    EXPECT_EQ(crawlListing(state, list, log), 1u);
    EXPECT_EQ(list.rowCount(), 5u);
    EXPECT_EQ(server.requests().size(), 1u);
    // An empty range reads and writes nothing.
    const std::size_t lines = log.lines().size();
    // The crawl before left pageCounter at 3, equal to lastPage, so no page remains.
    EXPECT_EQ(crawlListing(state, list, log), 0u);
    EXPECT_EQ(log.lines().size(), lines);
}

TEST_F(ListingCrawlTest, StopEndsTheCrawlBetweenPages) {
    test::serveShopPages(
        server, {test::listedOffers(1, 1), test::listedOffers(2, 1), test::listedOffers(3, 1)});
    ListingState state = shopState(3);
    CollectObserver observer;
    // The predicate reads the live list: false while it is empty, true once page 1 has added its
    // row, so page 2 is not requested.
    observer.stopRequested = [this] { return list.rowCount() >= 1; };
    crawlListing(state, list, log, observer);
    EXPECT_EQ(list.rowCount(), 1u);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ListingCrawlTest, ThirtyFivePagesCrawlWholeThirtySixAskForARange) {
    struct Case {
        int pages;
        std::optional<PageRange> answer;
        bool asked;
        // Compared only when a range was asked for; the 35-page case checks the number of rows
        // instead.
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases{
        {35, std::nullopt, false, {}},  // every page, no question
        {36, PageRange{35, 36}, true, {"1035", "1036"}},
        {36, std::nullopt, true, {}},      // no answer: no crawl
        {36, PageRange{1, 37}, true, {}},  // a refused range is no answer either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pages));
        std::vector<std::vector<test::ListedOffer>> pages;
        for (int page = 1; page <= c.pages; ++page) {
            // Page n lists the single offer 1000 + n, so the ids show which pages were read: range
            // 35 to 36 must give 1035 and 1036.
            pages.push_back(test::listedOffers(1000 + page, 1));
        }
        test::serveShopPages(server, pages);
        ItemList rows;
        MemoryRunLog lines;
        const Hosts hosts;
        bool asked = false;
        AddCommandSetup setup{.list = rows, .log = lines, .hosts = hosts};
        setup.choosePageRange = [&](int lastPage) {
            EXPECT_EQ(lastPage, c.pages);
            asked = true;
            return c.answer;
        };
        const AddCommandResult result =
            runAddCommand(AddRequest{CollectionMode::Shop, url("/")}, setup);
        EXPECT_EQ(asked, c.asked);
        std::vector<std::string> ids;
        for (const ItemRow& row : rows.rows()) {
            ids.push_back(row.id);
        }
        if (c.asked) {
            EXPECT_EQ(ids, c.ids);
        } else {
            EXPECT_EQ(ids.size(), 35u);
        }
        // Holds without a crawl too, where both sides are 0.
        EXPECT_EQ(result.rowsAdded, ids.size());
    }
}

}  // namespace
}  // namespace quobix
