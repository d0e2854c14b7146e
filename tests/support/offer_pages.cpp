/*
 * Builds detail pages and scripts in UTF-8 and turns them into GBK as the last step. Both page
 * builders share one skeleton and differ in the body they pass to it. The fixture reader goes the
 * other way, from stored bytes to UTF-8.
 */
#include "support/offer_pages.h"

#include <gtest/gtest.h>

#include "support/fake_marketplace.h"
#include "text/encoding.h"

namespace quobix::test {

namespace {

// The page in UTF-8; `body` goes into the body after the place of dispatch.
std::string pageText(const std::string& title, const std::string& descriptionAddress,
                     const std::string& body) {
    // An empty address leaves out the whole container, not just its attribute value.
    const std::string description = descriptionAddress.empty()
                                        ? std::string()
                                        : "<div id=\"desc-lazyload-container\" data-tfs-url=\"" +
                                              descriptionAddress + "\"></div>";
    return "<html><head><meta name=\"description\" content=\"阿里巴巴。这是" + title +
           "的详细页面。颜色:红色，尺码:S，。我们还为您精选\" />\n"
           "<script>var iDetailConfig = {'catid':'1031910','unit':'件'};\n"
           "var iDetailData = {\"sku\":{\"max\":\"50\"}};</script></head>\n"
           "<body><div data-location=\"province=浙江;city=金华\"></div>" +
           body + description + "</body></html>";
}

}  // namespace

std::string offerPage(const std::string& title, const std::string& descriptionAddress) {
    return toGbk(pageText(title, descriptionAddress, {}));
}

std::string picturedOfferPage(const PicturedOffer& offer) {
    std::string body = "<ul class=\"nav-tabs\">\n";
    for (const std::string& address : offer.mainPictures) {
        // The attribute is in single quotes because its JSON holds double ones. Address a.jpg
        // gives preview a.jpg_400.jpg and original a.jpg.
        body += "<li class=\"tab-trigger\" data-imgs='{\"preview\":\"" + address +
                "_400.jpg\",\"original\":\"" + address + "\"}'></li>\n";
    }
    body += "</ul>\n<script>var skuProps=[{\"prop\":\"颜色\",\"value\":[";
    for (const auto& [address, value] : offer.colourPictures) {
        // Each entry ends in a comma, the last too: fine in a JavaScript array, not in strict
        // JSON.
        body += "{\"imageUrl\":\"" + address + "\",\"name\":\"" + value + "\"},";
    }
    body += "]}];</script>\n";
    return toGbk(pageText(offer.title, offer.descriptionAddress, body));
}

std::string offerDetailsScript(std::string_view html) {
    std::string escaped;
    for (const char c : html) {
        if (c == '"') {
            escaped += '\\';
        }
        escaped += c;
    }
    return toGbk("var offer_details={\"content\":\"" + escaped + "\"};");
}

std::string fakeJpeg(std::string_view label, std::size_t size) {
    std::string bytes = "\xFF\xD8\xFF\xE0";
    bytes += label;
    // The size is a minimum: with a label of 6 bytes, size 100 adds 90 fillers, while size 8
    // leaves all 10 bytes.
    if (bytes.size() < size) {
        bytes.append(size - bytes.size(), 'x');
    }
    return bytes;
}

std::string detailFixture(std::string_view name) {
    const std::string bytes = readFixture("detail/" + std::string(name));
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    // Without the qualifier the name would find the three-argument helper above.
    return quobix::pageText(bytes);
}

}  // namespace quobix::test
