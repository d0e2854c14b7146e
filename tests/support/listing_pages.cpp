/*
 * Builds listing HTML in UTF-8 and converts it to the page's bytes only at the end, so arguments
 * must be UTF-8. Offer fields go into the markup as they are. The route helper adds up the offers
 * of all pages before building any, because each page states the whole shop's total.
 */
#include "support/listing_pages.h"

#include "text/encoding.h"

namespace quobix::test {

std::string listingPage(const std::vector<ListedOffer>& offers, int pageCount, int itemTotal) {
    std::string html =
        "<html><head><title>店铺</title></head><body>\r\n<div class=count>共<em "
        "class=\"offer-count\">" +
        std::to_string(itemTotal) + "</em>条</div>\r\n<ul>\r\n";
    for (const ListedOffer& offer : offers) {
        html += "<li><div class=title><a href=\"https://detail.1688.com/offer/" + offer.id +
                ".html\" target=_blank>" + offer.title + "</a></div>\r\n<DIV class=attributes>" +
                "</DIV><div class=price><span>￥</span> <em>" + offer.price +
                "</em></div></li>\r\n";
    }
    html += "</ul>\r\n<div class=pager>共<em class=page-count>" + std::to_string(pageCount) +
            "</em>页</div>\r\n<script>var config = {&quot;分页器&quot;: 1};</script>\r\n" +
            "</body></html>";
    return toGbk(html);
}

std::string olderSearchPage(const std::vector<ListedOffer>& offers, int pageCount) {
    std::string html =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">"
        "<title>搜索结果</title></head><body>\r\n<ul id=\"sm-offer-list\">\r\n";
    for (const ListedOffer& offer : offers) {
        // The offer's id stands only in offerid; the link is the same for every entry, so it can't
        // tell offers apart.
        html += "<li class=\"sm-offer-item\" offerid=\"" + offer.id +
                "\" t-rank=\"30\">\r\n<a href=\"https://dj.1688.com/ci_bb?a=1&amp;e=7712345678\" "
                "title=\"" +
                offer.title +
                "\"><img src=\"//cbu01.alicdn.com/img/ibank/2019/"
                "234/567/10948218635_1.jpg\"></a>\r\n<span class=\"sm-offer-priceNum\">&yen;" +
                offer.price + "</span>\r\n</li>\r\n";
    }
    html += "</ul>\r\n<script>var pageConfig = {'beginPage':'1','pageCount':'" +
            std::to_string(pageCount) + "','pageSize':'60'};</script>\r\n</body></html>";
    return utf8ToGb18030(html);
}

std::vector<ListedOffer> listedOffers(int firstId, int count) {
    std::vector<ListedOffer> offers;
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(firstId + i);
        // With firstId 100 and count 2 this gives ids 100 and 101 priced 1.00 and 2.00: the price
        // follows the position, not the id.
        offers.push_back(ListedOffer{id, "宝贝" + id, std::to_string(i + 1) + ".00"});
    }
    return offers;
}

void serveShopPages(FakeMarketplace& market, const std::vector<std::vector<ListedOffer>>& pages) {
    int total = 0;
    for (const auto& offers : pages) {
        total += static_cast<int>(offers.size());
    }
    const int pageCount = static_cast<int>(pages.size());
    // Page numbers start at 1, the vector at 0. With no pages nothing is registered.
    for (int n = 1; n <= pageCount; ++n) {
        FakeResponse response;
        response.body = listingPage(pages[static_cast<std::size_t>(n - 1)], pageCount, total);
        // The bare path also catches queries without a route of their own: in a shop of two pages,
        // pageNum=9 gets page 1.
        if (n == 1) {
            market.serve("/page/offerlist.htm", response);
        }
        market.serve("/page/offerlist.htm?&pageNum=" + std::to_string(n), response);
    }
}

}  // namespace quobix::test
