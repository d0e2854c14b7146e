#include "collect/listing_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_marketplace.h"
#include "text/encoding.h"
#include "text/pattern.h"

namespace quobix {
namespace {

std::string fixturePage(const std::string& name) {
    return pageText(test::readFixture("listing/" + name));
}

TEST(ListingPage, EachLayoutReadsItsFixturePage) {
    struct Case {
        std::string fixture;
        std::size_t layout;  // the layout the page was written in
        std::string readBy;  // the first layout whose item pattern matches
        std::vector<ItemRow> rows;
    };
    const std::vector<Case> cases{
        {"plain.html",
         0,
         "普通",
         {
             // The second link is no offer's and gives no row; the fourth item has no price
             // match of its own number.
             {"夏季<b>连衣裙</b>", "35.00", "https://detail.1688.com/offer/5001.html", "5001"},
             {"T恤", "18.50", "https://detail.1688.com/offer/5003.html", "5003"},
             {"衬衫", "", "https://detail.1688.com/offer/5004.html", "5004"},
         }},
        // Whatever the 旺铺 item pattern matches, the 普通 one tried before it matches too.
        {"wangpu.html",
         1,
         "普通",
         {
             {"毛衣 加厚", "88.00", "https://detail.1688.com/offer/6001.html", "6001"},
             {"围巾", "25.00", "https://detail.1688.com/offer/6002.html", "6002"},
         }},
        {"street.html",
         2,
         "店铺街",
         {
             {"儿童 书包", "49.90", "http://detail.1688.com/offer/7001.html", "7001"},
             {"文具盒", "9.90", "http://detail.1688.com/offer/7002.html", "7002"},
         }},
        {"tmall.html",
         3,
         "新天猫",
         {
             {"运动鞋 男款", "129.00", "https://detail.1688.com/offer/8001.html", "8001"},
             {"拖鞋", "15.00", "https://detail.1688.com/offer/8002.html", "8002"},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string page = fixturePage(c.fixture);
        ASSERT_FALSE(page.empty());
        // The page's own layout reads as many items and prices as it shows.
        const ListingLayout& own = kListingLayouts[c.layout];
        EXPECT_EQ(perlSearch(listingPageBody(page), own.itemPattern).size(),
                  c.fixture == "plain.html" ? 4u : c.rows.size());
        EXPECT_EQ(perlSearch(listingPageBody(page), own.pricePattern).size(),
                  c.fixture == "plain.html" ? 3u : c.rows.size());

        const ListingPageReading reading = readListingPage(page);
        ASSERT_NE(reading.layout, nullptr);
        EXPECT_EQ(reading.layout->name, c.readBy);
        EXPECT_EQ(reading.rows, c.rows);
    }
}

TEST(ListingPage, ThePagersScriptIsCutOff) {
    const std::string page = fixturePage("plain.html");
    EXPECT_NE(page.find("5999"), std::string::npos);  // an item inside the pager's script
    EXPECT_EQ(listingPageBody(page).find("5999"), std::string::npos);
    EXPECT_EQ(listingPageBody("no pager"), "no pager");
}

TEST(ListingPage, PagesWithoutItems) {
    EXPECT_EQ(readListingPage("").layout, nullptr);
    EXPECT_EQ(readListingPage("<html>nothing listed</html>").rows.size(), 0u);
    // Several megabytes without a closing marker: no rows, and no hang.
    std::string huge = "class=title href=\"";
    huge += std::string(4u << 20, 'x');
    EXPECT_TRUE(readListingPage(huge).rows.empty());
}

}  // namespace
}  // namespace quobix
