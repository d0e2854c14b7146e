#include "collect/listing_offers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collect/add_command.h"
#include "collect/listing_crawl.h"
#include "collect/listing_page.h"
#include "collect/listing_resolution.h"
#include "collect/page_offers.h"
#include "shell/hosts.h"
#include "shell/run_log.h"
#include "support/listing_pages.h"
#include "support/web_test_helpers.h"
#include "text/encoding.h"

namespace quobix {
namespace {

// id, title, price: what a row says of an offer beside its address.
struct Offer {
    std::string id;
    std::string title;
    std::string price;
    friend bool operator==(const Offer&, const Offer&) = default;
};

void PrintTo(const Offer& offer, std::ostream* out) {
    *out << offer.id << " [" << offer.title << "] " << offer.price;
}

std::vector<Offer> offersOf(const std::vector<ItemRow>& rows) {
    std::vector<Offer> offers;
    for (const ItemRow& row : rows) {
        offers.push_back(Offer{row.id, row.name, row.price});
    }
    return offers;
}

std::string fixture(const std::string& name) {
    return pageText(test::readFixture("listing/offers/" + name));
}

struct FixtureCase {
    std::string file;
    std::vector<Offer> offers;
};

// The fixtures of today's page shapes and the offers each must give, in order. Every one also
// carries numbers that are no offers: member, user, tracking, picture and click ids, prices,
// ids too short or too long, a detail path on another host, redirect addresses.
const std::vector<FixtureCase>& fixtureCases() {
    static const std::vector<FixtureCase> cases{
        // Links: absolute with a query and &amp;, protocol-relative, with a fragment; titles
        // from the link's text (highlight markup removed) or its title attribute (references
        // decoded); prices as text in the entry.
        {"search_links.html",
         {{"655301231234", "数据线 苹果&安卓 1米", "1.71"},
          {"640403293059", "快充\"Type-C\"数据线", "12.50"},
          {"643136648523", "编织数据线", ""}}},
        // Script data: bare and quoted ids, titles as "subject" or "title" with markup (also
        // written as \u003c escapes), prices nested in the record, a paid-placement record that
        // links through a redirect, and a record inside a JSON text that is a string.
        {"search_data.html",
         {{"655301231234", "数据线 快充 1米", "1.71"},
          {"640403293059", "数据线 Type-C", "12.50"},
          {"643136648523", "编织数据线", "3.2"},
          {"612345678901", "车载\"充电\"数据线", "8.80"}}},
        // A rendered search page and a shop's offer list: prices written in pieces, the
        // currency sign, the integer part and the decimals each in a tag of its own.
        {"price_pieces.html",
         {{"735012345678", "新疆和田大枣 干枣 500g", "8.70"},
          {"735012345679", "若羌灰枣 散装", "0.10"},
          {"735012345680", "骏枣 礼盒装", "36"},
          {"735012345681", "沧州金丝小枣", "12.50"}}},
        // A shop's home page data: an id array, with a short and a 200-digit item skipped.
        {"shop_home.html",
         {{"643136648523", "", ""},
          {"640403293059", "", ""},
          {"655301231234", "", ""},
          {"612345678901", "", ""}}},
        // One offer named by an attribute, a link and a data member: one row.
        {"three_ways.html", {{"655301231234", "三处同一宝贝", "5.00"}}},
    };
    return cases;
}

TEST(ListingOffers, EachShapeGivesItsOffersInOrder) {
    const Hosts hosts;
    for (const FixtureCase& c : fixtureCases()) {
        SCOPED_TRACE(c.file);
        const std::vector<ItemRow> rows = readListingOffers(fixture(c.file), hosts);
        EXPECT_EQ(offersOf(rows), c.offers);
        for (const ItemRow& row : rows) {
            EXPECT_EQ(row.address, "https://detail.1688.com/offer/" + row.id + ".html");
        }
    }
}

TEST(ListingOffers, PricesWrittenInPiecesAreReadWhole) {
    struct Case {
        std::string priceMarkup;
        std::string price;
    };
    const std::vector<Case> cases{
        {R"(<span>¥</span><span class="currency">8</span><span class="currency">.70</span>)",
         "8.70"},
        {R"(<span>¥</span><span class="currency">0</span><span class="currency">.10</span>)",
         "0.10"},
        {R"(<div class="price">¥<em>12</em>.<em>50</em></div>)", "12.50"},
        {R"(<em>￥</em> <em>3</em><em>.</em><em>05</em>)", "3.05"},
        {"&yen;<span>\n  15\n</span>\n<span>.5</span>", "15.5"},
        // No decimals: the integer part alone, whatever follows it.
        {R"(<span>¥</span><span class="currency">8</span></div><div>成交 120 件</div>)", "8"},
        {R"(<span>¥</span><b>25</b>.<span>起批</span>)", "25"},
        {"¥12.50", "12.50"},
        {"¥ 7", "7"},
        {R"(<span>¥</span><span>面议</span>)", ""},
    };
    const Hosts hosts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priceMarkup);
        const std::string page =
            R"(<li><a href="https://detail.1688.com/offer/655301231234.html">线</a>)" +
            c.priceMarkup + "</li>";
        const std::vector<ItemRow> rows = readListingOffers(page, hosts);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].price, c.price);
    }
}

TEST(ListingOffers, AnEntryWithoutAPriceNeverTakesTheNextEntrysPieces) {
    const std::string page =
        R"(<li><a href="https://detail.1688.com/offer/655301231234.html">甲</a><span>¥</span></li>)"
        R"(<li><a href="https://detail.1688.com/offer/640403293059.html">乙</a>)"
        R"(<span class="currency">8</span><span class="currency">.70</span></li>)";
    const std::vector<ItemRow> rows = readListingOffers(page, Hosts());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].price, "");
    EXPECT_EQ(rows[1].price, "");
}

TEST(ListingOffers, ShapesInPlaceAndNumbersThatAreNoOffers) {
    struct Case {
        std::string page;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases{
        {R"({"offerId":655301231234})", {"655301231234"}},
        {R"(<li data-offerid="655301231234">)", {"655301231234"}},
        {R"(<li OFFERID='655301231234'>)", {"655301231234"}},
        {R"(<div data-x="{&quot;offerId&quot;:&quot;655301231234&quot;}">)", {"655301231234"}},
        {R"("url":"https:\/\/detail.1688.com\/offer\/655301231234.html")", {"655301231234"}},
        {R"("s":"{\"offerIds\":[\"655301231234\",640403293059]}")",
         {"655301231234", "640403293059"}},
        {R"(<a href="HTTPS://DETAIL.1688.COM/offer/655301231234.html">)", {"655301231234"}},
        // A bare 6-digit and a 20-digit id are offers' still.
        {R"({"offerId":123456,"x":{"offerId":"12345678901234567890"}})",
         {"123456", "12345678901234567890"}},
        // Not offers.
        {R"({"offerId":12345})", {}},
        {R"({"offerId":"123456789012345678901"})", {}},
        {R"({"offerId":6553012312.34})", {}},
        {R"({"offerId":"655301231234abc"})", {}},
        {R"({"sellerOfferId":655301231234,"offerIdList":"655301231234"})", {}},
        {R"({"memberId":"b2b-2207123456789","userId":2207123456789,"price":"655301231234"})", {}},
        {R"(<img src="//cbu01.alicdn.com/img/ibank/2019/536/812/10948218635_1419346702.jpg">)", {}},
        {R"(<a href="https://dj.1688.com/ci_bb?a=1&e=655301231234&clickid=655301231235">)", {}},
        {R"(<a href="https://detail.1688.com/offers/655301231234.html">)", {}},
        {R"(<a href="https://example.com/offer/655301231234.html">)", {}},
        {R"(<a href="https://detail.1688.com.example.com/offer/655301231234.html">)", {}},
        {R"(<a href="https://detail.1688.com/offer/655301231234.htm">)", {}},
        {R"(data-trackid="771234567890123" tracelog=88123456789)", {}},
    };
    const Hosts hosts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        std::vector<std::string> ids;
        for (const ItemRow& row : readListingOffers(c.page, hosts)) {
            ids.push_back(row.id);
        }
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(ListingOffers, TheDetailHostOfTheSettingsNamesOffersAndTheirAddresses) {
    Hosts hosts;
    hosts.set(HostKey::Detail, "http://127.0.0.1:8123");
    const std::vector<ItemRow> rows =
        readListingOffers(R"(<a href="http://127.0.0.1:8123/offer/100001.html">甲</a>)"
                          R"(<a href="//detail.1688.com/offer/100002.html">乙</a>)",
                          hosts);
    EXPECT_EQ(rows, (std::vector<ItemRow>{
                        {"甲", "", "http://127.0.0.1:8123/offer/100001.html", "100001"},
                        {"乙", "", "http://127.0.0.1:8123/offer/100002.html", "100002"},
                    }));
    EXPECT_EQ(offerIdOfAddress("http://127.0.0.1:8123/offer/100001.html?spm=1", hosts), "100001");
    EXPECT_EQ(offerIdOfAddress("https://detail.1688.com/offer/100001.html", hosts), "100001");
    EXPECT_EQ(offerIdOfAddress("https://s.1688.com/x?u=//detail.1688.com/offer/100001.html", hosts),
              "");
}

TEST(ListingOffers, TheFourLayoutsKeepPriority) {
    // A page of the plain layout that also carries data of offers: the layout's rows only.
    const std::string page = pageText(test::readFixture("listing/plain.html")) +
                             R"(<script>{"offerId":"999999999999"}</script>)";
    const Hosts hosts;
    EXPECT_EQ(listingPageRows(page, hosts), readListingPage(page).rows);
    EXPECT_FALSE(listingPageRows(page, hosts).empty());
}

TEST(ListingOffers, APageTooLargeForItsLayoutSaysSoAndIsReadByTheOfferReader) {
    // Thousands of entries of the plain layout without the marker that closes one: its item
    // pattern tries every way to join them and hits the match limit. The offers the page
    // names are still found.
    std::string page = "<div class=title>";
    while (page.size() < (1u << 20)) {
        page += " href=\"https://detail.1688.com/offer/123456789.html\" target=_blank>甲</A>\n";
    }
    const Hosts hosts;
    const ListingPageReading reading = readListingPage(page);
    ASSERT_EQ(reading.cutOff.size(), 1u);
    EXPECT_EQ(reading.cutOff[0]->name, "普通");
    MemoryRunLog log;
    const std::vector<ItemRow> rows = listingPageRows(page, hosts, &log);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "123456789");
    EXPECT_NE(
        log.text().find("  本页太大，宝贝格式“普通”超出匹配上限没有读完，改用通用方式识别宝贝！"),
        std::string::npos)
        << log.text();
    // An ordinary page names no layout.
    MemoryRunLog quiet;
    listingPageRows("<html>nothing listed</html>", hosts, &quiet);
    EXPECT_EQ(quiet.text(), "");
}

TEST(ListingOffers, HostilePagesStayBoundedAndCorrect) {
    const Hosts hosts;
    // 100,000 ids in one array.
    std::string many = R"({"offerIds":[)";
    for (int i = 0; i < 100000; ++i) {
        many += std::to_string(100000000000LL + i) + ",";
    }
    many += "1]}";
    const std::vector<ItemRow> rows = readListingOffers(many, hosts);
    ASSERT_EQ(rows.size(), 100000u);
    EXPECT_EQ(rows.back().id, "100000099999");

    // Data nested 10,000 deep around one record; and an id of 200 digits beside it.
    const std::string deep = std::string(10000, '{') + R"("offerId":"655301231234","title":"深")" +
                             std::string(10000, '}') + R"({"offerId":")" + std::string(200, '7') +
                             "\"}";
    EXPECT_EQ(offersOf(readListingOffers(deep, hosts)),
              (std::vector<Offer>{{"655301231234", "深", ""}}));

    // Markup and strings without ends.
    const std::vector<std::string> broken{
        R"(<a href="//detail.1688.com/offer/655301231234.html" title="没有结尾)",
        R"(<a href="//detail.1688.com/offer/655301231234.html">)" + std::string(100000, '<'),
        R"({"offerId":655301231234,"title":"没有结尾)" + std::string(100000, '\\'),
        R"(<li offerid="655301231234">)" + std::string(50000, '&') + "&yen;",
    };
    for (const std::string& page : broken) {
        const std::vector<ItemRow> found = readListingOffers(page, hosts);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].id, "655301231234");
    }
}

class ListingOffersCrawlTest : public test::WebServerTest {
protected:
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const std::string& line : log.lines()) {
            out.push_back(line.substr(line.find("  ")));
        }
        return out;
    }

    ItemList list;
    MemoryRunLog log;
};

TEST_F(ListingOffersCrawlTest, ACrawlReadsEveryShapeAndSaysWhenAPageHoldsNone) {
    // A shop whose pages are the fixtures and, last, a page without offers.
    std::vector<std::string> pages;
    for (const FixtureCase& c : fixtureCases()) {
        pages.push_back(test::readFixture("listing/offers/" + c.file));
    }
    pages.push_back("<html><body>没有宝贝 ¥12 memberId=2207123456789</body></html>");
    for (std::size_t n = 1; n <= pages.size(); ++n) {
        test::FakeResponse answer;
        answer.body = pages[n - 1];
        answer.contentType = "text/html; charset=utf-8";
        server.serve("/page/offerlist.htm?&pageNum=" + std::to_string(n), answer);
    }
    Hosts hosts;
    hosts.set(HostKey::Detail, server.origin());
    ListingState state;
    state.mode = CollectionMode::Shop;
    state.host = url("").substr(std::string("http://").size());
    state.lastPage = static_cast<int>(pages.size());

    crawlListing(state, list, log, {}, hosts);

    std::vector<Offer> expected;
    for (const FixtureCase& c : fixtureCases()) {
        expected.insert(expected.end(), c.offers.begin(), c.offers.end());
    }
    EXPECT_EQ(offersOf(list.rows()), expected);
    EXPECT_EQ(list.row(0).address, server.origin() + "/offer/655301231234.html");
    const std::vector<std::string> lines = messages();
    ASSERT_GE(lines.size(), 4u);
    const std::string last = std::to_string(pages.size());
    EXPECT_EQ(lines[lines.size() - 4],
              "  线程：1  正在读取宝贝列表 第：  " + last + " /" + last + " 页\r\n");
    EXPECT_EQ(lines[lines.size() - 3], kLogPageWithoutOffers);
    EXPECT_EQ(lines[lines.size() - 2], "  线程：1  读取成功，成功提取了：  " +
                                           std::to_string(expected.size()) + "  个宝贝\r\n");
}

TEST_F(ListingOffersCrawlTest, SearchPagesPageByBeginPageAndCountPagesFromTheirData) {
    // The older search: pages counted in its data ('pageCount'), paged by beginPage, titles in
    // GB18030 under a GBK declaration.
    const std::string path = "/selloffer/offer_search.htm";
    const std::string query = "?keywords=%CA%FD%BE%DD%CF%DF&beginPage=1&pageSize=60";
    for (int n = 1; n <= 2; ++n) {
        test::FakeResponse answer;
        answer.body = test::olderSearchPage(
            {{std::to_string(571234567890 + n), "𠮷野家 " + std::to_string(n), "23.00"}}, 2);
        server.serve(
            path + "?keywords=%CA%FD%BE%DD%CF%DF&beginPage=" + std::to_string(n) + "&pageSize=60",
            answer);
    }
    const Hosts hosts;
    AddCommandSetup setup{.list = list, .log = log, .hosts = hosts};
    const AddCommandResult result =
        runAddCommand(AddRequest{CollectionMode::Listing, url(path + query)}, setup);
    ASSERT_TRUE(result.listing);
    EXPECT_EQ(result.listing->lastPage, 2);
    EXPECT_EQ(offersOf(list.rows()), (std::vector<Offer>{{"571234567891", "𠮷野家 1", "23.00"},
                                                         {"571234567892", "𠮷野家 2", "23.00"}}));
    EXPECT_EQ(server.requests().back().target,
              path + "?keywords=%CA%FD%BE%DD%CF%DF&beginPage=2&pageSize=60");
}

TEST(ListingPageCount, FromTheDataWhenTheMarkersGiveNone) {
    struct Case {
        std::string page;
        std::string address;
        int pages;
    };
    const std::vector<Case> cases{
        {"var c = {'pageCount':'45'};", "", 45},
        {R"({"data":{"pageCount":3,"totalCount":1000}})", "", 3},
        {R"({"totalCount":1000,"pageSize":40})", "", 25},
        {R"({"totalCount":121})", "https://s.example/x?keywords=a&pageSize=60", 3},
        {R"({"totalCount":"61"})", "", 2},  // the search's own page size of 60
        {R"({"pageCount":0,"totalCount":0})", "", 0},
        {"<p>no data</p>", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(dataPageCount(c.page, c.address), c.pages);
    }
}

TEST(ListingPageAddress, BeginPageIsReplacedNotAppended) {
    ListingState state;
    state.mode = CollectionMode::Listing;
    state.kind = ListingKind::ListingAddress;
    state.key = "https://s.1688.com/selloffer/offer_search.htm?keywords=a&beginPage=12&n=y";
    EXPECT_EQ(listingPageAddress(state, 3),
              "https://s.1688.com/selloffer/offer_search.htm?keywords=a&beginPage=3&n=y");
    // A category page that pages with beginPage alone is a listing address too.
    EXPECT_EQ(classifyListingAddress("https://s.1688.com/page/c.htm?beginPage=2#search-bar"),
              (ListingClassification{ListingKind::ListingAddress,
                                     "https://s.1688.com/page/c.htm?beginPage=2"}));
}

}  // namespace
}  // namespace quobix
