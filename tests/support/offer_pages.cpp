#include "support/offer_pages.h"

#include "support/fake_marketplace.h"

namespace quobix::test {

std::string offerPage(const std::string& title, const std::string& descriptionAddress) {
    const std::string description = descriptionAddress.empty()
                                        ? std::string()
                                        : "<div id=\"desc-lazyload-container\" data-tfs-url=\"" +
                                              descriptionAddress + "\"></div>";
    return toGbk("<html><head><meta name=\"description\" content=\"阿里巴巴。这是" + title +
                 "的详细页面。颜色:红色，尺码:S，。我们还为您精选\" />\n"
                 "<script>var iDetailConfig = {'catid':'1031910','unit':'件'};\n"
                 "var iDetailData = {\"sku\":{\"max\":\"50\"}};</script></head>\n"
                 "<body><div data-location=\"province=浙江;city=金华\"></div>" +
                 description + "</body></html>");
}

}  // namespace quobix::test
