#include "support/listing_pages.h"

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

std::vector<ListedOffer> listedOffers(int firstId, int count) {
    std::vector<ListedOffer> offers;
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(firstId + i);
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
    for (int n = 1; n <= pageCount; ++n) {
        FakeResponse response;
        response.body = listingPage(pages[static_cast<std::size_t>(n - 1)], pageCount, total);
        if (n == 1) {
            market.serve("/page/offerlist.htm", response);
        }
        market.serve("/page/offerlist.htm?&pageNum=" + std::to_string(n), response);
    }
}

}  // namespace quobix::test
