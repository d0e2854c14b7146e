/*
 * Reads a listing page by trying a fixed table of pattern pairs on the text before the pager. The
 * first layout whose item pattern matches decides the result; its price pattern then runs over the
 * same text, and items and prices are joined by position.
 */
#include "collect/listing_page.h"

#include "text/pattern.h"
#include "text/text_between.h"

namespace quobix {

const std::array<ListingLayout, 4> kListingLayouts{{
    {"普通", "class=title.*? href=\"(.*?)\" target=_blank>(.*?)</A>.*?\r\n<DIV class=attributes",
     ">￥</span> <em>(.*?)</em>"},
    {"旺铺",
     "class=title [\\s\\S]*? href=\"(.*?)\" target=_blank>(.*?)</A>.*?\r\n<DIV "
     "class=attributes>",
     ">￥</span> <em>(.*?)</em>"},
    {"店铺街", "\n<div class=\"image\">\\s*?<a href=\"(.*?)\" title=\"(.*?)\" target=\"_blank\">",
     "\">&yen;</span>\n        \t<em>(.*?)</em>"},
    {"新天猫",
     "class=\"title\">\n[\\s\\S]*? href=\"(.*?)\" target=\"_blank\">(.*?)</A>[\\s\\S]*?<div "
     "class=\"attributes\">",
     ">￥</span>\n        \t<em>(.*?)</em>"},
}};

std::string_view listingPageBody(std::string_view pageText) {
    // Without the marker, find gives npos and substr keeps the whole page.
    return pageText.substr(0, pageText.find("分页器&quot"));
}

ListingPageReading readListingPage(std::string_view pageText) {
    const std::string_view body = listingPageBody(pageText);
    ListingPageReading reading;
    for (const ListingLayout& layout : kListingLayouts) {
        LimitedSearch search = perlSearchLimited(body, layout.itemPattern);
        if (search.limitHit) {
            reading.cutOff.push_back(&layout);
        }
        const std::vector<Match> items = std::move(search.matches);
        if (items.empty()) {
            continue;
        }
        const std::vector<Match> prices = perlSearch(body, layout.pricePattern);
        reading.layout = &layout;
        // The index counts item matches, not rows, so skipping a link without an id leaves later
        // prices in step: if item 0 is skipped, item 1 still takes price 1.
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string& link = items[i].group(1);
            std::string id = textBetween(link, "offer/", ".html");
            if (id.empty()) {
                continue;
            }
            reading.rows.push_back(ItemRow{items[i].group(2),
                                           i < prices.size() ? prices[i].group(1) : std::string(),
                                           link, std::move(id)});
        }
        // The first layout with item matches ends the search even when none of its links held an
        // id, so a set layout can come with no rows.
        break;
    }
    return reading;
}

}  // namespace quobix
