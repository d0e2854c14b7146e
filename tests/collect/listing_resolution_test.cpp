/*
 * Checks the steps that turn an address into a ListingState ready to crawl. An address is first
 * classified into a kind and key, then a probe page is downloaded and its item total and page
 * count are read, and the result is a state or, on failure, nothing but log lines. The first tests
 * call the parsing and page range functions directly; the fixture tests run resolveListing against
 * a test web server and compare state, messages and request counts.
 */
#include "collect/listing_resolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "collect/page_range.h"
#include "shell/hosts.h"
#include "shell/run_log.h"
#include "support/listing_pages.h"
#include "support/web_test_helpers.h"

namespace quobix {
namespace {

using test::toGbk;

// For a listing address the key is the address itself, trimmed and without its pageNum parameter
// or #search-bar, so that the crawl can add its own page number. For the search kinds it is only
// the id, which for scid must stand between "&scid=" and a following "&". A marker found without a
// readable id still sets the kind and leaves the key empty.
TEST(ListingClassification, MarkersInOrderALaterHitWinning) {
    struct Case {
        std::string address;
        ListingKind kind;
        std::string key;
    };
    const std::vector<Case> cases{
        {"http://shop.example/search.htm?a=1&scid=123&x=y", ListingKind::ShopSearchByScid, "123"},
        {"http://shop.example/search.htm?a=1&catId= 55 &x", ListingKind::ShopSearchByCatId, "55"},
        {"http://shop.example/page/category-777.htm", ListingKind::ShopSearchByCatId, "777"},
        {"http://shop.example/page/offerlist_88.htm?x=1#search-bar", ListingKind::ListingAddress,
         "http://shop.example/page/offerlist_88.htm?x=1"},
        {" http://s.example/search?keywords=%C0%B6&pageNum=1&b=2 ", ListingKind::ListingAddress,
         "http://s.example/search?keywords=%C0%B6&b=2"},
        // Both scid and keywords: the later search wins.
        {"http://shop.example/search.htm?&scid=123&keywords=x", ListingKind::ListingAddress,
         "http://shop.example/search.htm?&scid=123&keywords=x"},
        // The whole page parameter goes, not "&pageNum=1" leaving the "2" behind.
        {"http://s.example/offerlist_1.htm?a=b&pageNum=12", ListingKind::ListingAddress,
         "http://s.example/offerlist_1.htm?a=b"},
        {"http://s.example/offerlist_1.htm?a=b&pageNum=12&c=d", ListingKind::ListingAddress,
         "http://s.example/offerlist_1.htm?a=b&c=d"},
        {"http://s.example/offerlist_1.htm?a=b&PageNum=3", ListingKind::ListingAddress,
         "http://s.example/offerlist_1.htm?a=b&PageNum=3"},  // case-sensitive removal
        // scid at the end (no "&" after it), or behind "?": no key.
        {"http://shop.example/search.htm?a=1&scid=123", ListingKind::ShopSearchByScid, ""},
        {"http://shop.example/search.htm?scid=123&a=1", ListingKind::ShopSearchByScid, ""},
        {"http://shop.example/SCID=1&", ListingKind::None, ""},  // case-sensitive markers
        {"http://shop.example/", ListingKind::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(classifyListingAddress(c.address), (ListingClassification{c.kind, c.key}));
    }
}

// The counts stay text at this stage, so "abc" passes through unchanged and is turned into a
// number later. A total of 0 alone does not make a listing empty: with a page count of 3 beside it
// the reading is not empty, without one it is.
TEST(ListingProbe, ItemTotalAndPageCountWithTheirFallbacks) {
    struct Case {
        std::string page;
        bool shop;
        std::string total;
        std::string pages;
        bool empty;
    };
    const std::vector<Case> cases{
        {"<em class=\"offer-count\"> 120 </em>条 <em class=page-count>4</em>页", false, "120", "4",
         false},
        {"共搜索到<em> 7 </span></em>个符合条件的产品 <em class=\"page-count\">2</em>页", false,
         "7", "2", false},
        {"共搜索到<em>0</span></em>个符合条件的产品", false, "0", "", true},
        {"共搜索到<em>0</span></em>个符合条件的产品<em class=page-count>3</em>页", false, "0", "3",
         false},
        {"<a class=erinfo_wplist\">88条</a><b class=ui-page-s-len>3</b>", true, "88", "3", false},
        {"<a erinfo_wplist\">0条</a>", true, "0", "", true},
        {"<em class=\"offer-count\">5</em>条<em class=\"page-count\">abc</em>页", true, "5", "abc",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const ProbeReading reading = c.shop ? readShopProbe(c.page) : readListingProbe(c.page);
        EXPECT_EQ(reading.total, c.total);
        EXPECT_EQ(reading.pageCountText, c.pages);
        EXPECT_EQ(reading.empty, c.empty);
    }
}

// Bounds are judged before the span: 5 to 41 covers 37 pages, one too many, yet is refused as out
// of bounds. A span may hold 36 pages at most, so 1 to 36 passes and 1 to 37 does not.
TEST(PageRange, TheDialogsRulesOverFortyPages) {
    struct Case {
        int first;
        int last;
        const char* refusal;  // null: accepted
    };
    const std::vector<Case> cases{
        {1, 36, nullptr},
        {5, 40, nullptr},
        {1, 37, kPageRangeBadSpan},
        {10, 5, kPageRangeBadSpan},
        {40, 40, kPageRangeOutOfBounds},
        {0, 5, kPageRangeOutOfBounds},
        {5, 41, kPageRangeOutOfBounds},
        {-1, 3, kPageRangeOutOfBounds},
        {INT_MIN + 1, 3, kPageRangeOutOfBounds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last));
        const auto refusal = pageRangeRefusal(c.first, c.last, 40);
        // An accepted range gives no refusal and a null in the table means the same, so both sides
        // become "" before they are compared.
        EXPECT_EQ(refusal.value_or(""), c.refusal != nullptr ? c.refusal : "");
    }
    ListingState state;
    state.lastPage = 40;
    applyPageRange(state, 5, 40);
    // The counter names the last page done, so a range starting at page 5 sets it to 4 and the
    // crawl reads page 5 first.
    EXPECT_EQ(state.pageCounter, 4);
    EXPECT_EQ(state.lastPage, 40);

    // 35 pages is the largest count crawled without asking for a range.
    EXPECT_FALSE(needsPageRange(35));
    EXPECT_TRUE(needsPageRange(36));
    EXPECT_EQ(pageNumberOf(""), 0);
    EXPECT_EQ(pageNumberOf(" 12 "), 12);
    // A number too large for int is capped at INT_MAX instead of wrapping, and empty text gives 0.
    EXPECT_EQ(pageNumberOf("99999999999"), INT_MAX);
}

class ListingResolutionTest : public test::WebServerTest {
protected:
    void SetUp() override {
        // The base fixture is set up first because hostPort is derived from the server's address.
        WebServerTest::SetUp();
        hostPort = url("").substr(std::string("http://").size());
    }

    std::optional<ListingState> resolve(CollectionMode mode, const std::string& address) {
        return resolveListing(mode, address, hosts, *log);
    }

    // The messages of the log's lines, time stamps cut off.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const std::string& line : log->lines()) {
            // The cut is at the first double space, which stays part of the message; substr throws
            // if a line has none.
            out.push_back(line.substr(line.find("  ")));
        }
        return out;
    }

    Hosts hosts;
    // Held in an optional so that a test looping over cases can call emplace() and give each case
    // an empty log.
    std::optional<MemoryRunLog> log{std::in_place};
    std::string hostPort;
};

// The path /index.htm plays no part in the result: the shop is probed with a single request for
// its offerlist page. Two pages with 2 and 1 offers give a total of 3, and pageCounter stays 0 so
// that a crawl starts at page 1.
TEST_F(ListingResolutionTest, ShopProbeGivesTheStateAndThePageLines) {
    test::serveShopPages(server, {test::listedOffers(1, 2), test::listedOffers(3, 1)});
    const auto state = resolve(CollectionMode::Shop, url("/index.htm"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->host, hostPort);
    EXPECT_EQ(state->lastPage, 2);
    EXPECT_EQ(state->pageCounter, 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "  共搜索到：3 个商品\r\n",
                              "  宝贝页码从第 1 页到第  2  页下载，总页码数是 2 页！\r\n"}));
    EXPECT_EQ(server.requestsTo("/page/offerlist.htm").size(), 1u);
}

// A page count that is no number, or is missing, falls back to a single page in both state and
// log. An oversized one is logged as the page wrote it, while lastPage is capped at INT_MAX, so
// the two can differ.
TEST_F(ListingResolutionTest, PageCountsThatAreNoNumber) {
    struct Case {
        std::string pageCount;
        std::string logged;
        int lastPage;
    };
    for (const Case& c : {Case{"abc", "1", 1}, Case{"", "1", 1}, Case{"35", "35", 35},
                          Case{"36", "36", 36}, Case{"99999999999", "99999999999", INT_MAX}}) {
        SCOPED_TRACE(c.pageCount);
        log.emplace();
        // Each case replaces the answer for the same path, encoded as GBK because the markers
        // around the counts are Chinese text.
        server.serve("/page/offerlist.htm",
                     test::page(toGbk("<em class=\"offer-count\">9</em>条<em class=page-count>" +
                                      c.pageCount + "</em>页")));
        const auto state = resolve(CollectionMode::Shop, url("/"));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->lastPage, c.lastPage);
        EXPECT_EQ(messages().back(), "  宝贝页码从第 1 页到第  " + c.logged +
                                         "  页下载，总页码数是 " + c.logged + " 页！\r\n");
    }
}

TEST_F(ListingResolutionTest, FailuresEndWithTheirLine) {
    server.serve("/empty/search", test::page(toGbk("共搜索到<em>0</span></em>个符合条件的产品")));
    server.serve("/blank/search", test::page(""));
    // Makes the test server itself the offer-detail host, so that a shop address on it must be
    // refused.
    hosts.set(HostKey::Detail, server.origin());
    struct Case {
        CollectionMode mode;
        std::string address;
        std::vector<std::string> lines;  // a failure line names the address after its text
        std::size_t requests;
    };
    // The request count shows how far each case gets. "&scid=1" has no closing "&", so its key is
    // empty and nothing is downloaded. The blank page is fetched once and then fails as a probe.
    // The javascript address contains "keywords=" and so passes classification, but fails at the
    // probe without a request reaching the server.
    const std::vector<Case> cases{
        {CollectionMode::Listing, url("/s?&scid=1"), {kLogListingAddressBad}, 0},
        {CollectionMode::Listing, url("/blank/search?keywords=x"), {kLogListingProbeFailed}, 1},
        {CollectionMode::Listing,
         url("/empty/search?keywords=x"),
         {"  共搜索到：0 个商品\r\n", kLogNoItems},
         1},
        {CollectionMode::Listing,
         "javascript:x//" + hostPort + "/?keywords=1",
         {kLogListingProbeFailed},
         0},
        // A shop on the offer-detail host is refused without a download.
        {CollectionMode::Shop, url("/offer/1.html"), {kLogShopAddressBad}, 0},
        {CollectionMode::Shop, "http://user@" + hostPort + "/", {kLogShopAddressBad}, 0},
        {CollectionMode::Shop, "shop without scheme", {kLogShopAddressBad}, 0},
        {CollectionMode::Shop, "file:///etc/", {kLogShopAddressBad}, 0},
    };
    const std::vector<std::string> failures{kLogListingAddressBad, kLogListingProbeFailed,
                                            kLogShopAddressBad};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        log.emplace();
        // Requests of earlier cases would otherwise be counted in this one.
        server.clearRequests();
        EXPECT_FALSE(resolve(c.mode, c.address));
        std::vector<std::string> expected = c.lines;
        for (std::string& line : expected) {
            if (std::find(failures.begin(), failures.end(), line) != failures.end()) {
                // Failure lines end in "\r\n"; those two characters are taken off, the address is
                // added after a full-width colon, and the line end is put back. The total and
                // no-items lines are not in failures and are expected unchanged.
                line = line.substr(0, line.size() - 2) + "：" + c.address + "\r\n";
            }
        }
        EXPECT_EQ(messages(), expected);
        EXPECT_EQ(server.requests().size(), c.requests);
    }

    // The Tmall host and the offer host are no shops either; letter case does not matter.
    for (const HostKey key : {HostKey::Tmall, HostKey::Offer}) {
        // A new Hosts for each key, so that the refusal can come only from the key just set and
        // not from the one before.
        Hosts other;
        other.set(key, "Item.Example.com");
        EXPECT_TRUE(isRefusedShopHost("item.example.com", other));
        EXPECT_FALSE(isRefusedShopHost("shop.example.com", other));
    }
}

}  // namespace
}  // namespace quobix
