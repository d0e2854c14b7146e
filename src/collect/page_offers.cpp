#include "collect/page_offers.h"

#include "collect/listing_offers.h"
#include "collect/listing_page.h"
#include "shell/hosts.h"
#include "shell/run_log.h"
#include "text/markup_text.h"
#include "text/text_between.h"

namespace quobix {

std::vector<ItemRow> listingPageRows(std::string_view pageText, const Hosts& hosts) {
    ListingPageReading reading = readListingPage(pageText);
    if (reading.layout != nullptr) {
        return std::move(reading.rows);
    }
    return readListingOffers(pageText, hosts);
}

std::vector<ItemRow> shownPageRows(std::string_view address, std::string_view pageText,
                                   const Hosts& hosts) {
    std::string id = offerIdOfAddress(address, hosts);
    if (id.empty()) {
        return listingPageRows(pageText, hosts);
    }
    std::string title = markupText(textBetween(pageText, "<title>", "</title>", 0, true));
    return {ItemRow{std::move(title), "", offerPageAddress(id, hosts), std::move(id)}};
}

std::size_t appendPageRows(std::vector<ItemRow> rows, bool pageRead, ItemList& list, RunLog& log,
                           std::size_t addedBefore) {
    if (pageRead && rows.empty()) {
        log.log(kLogPageWithoutOffers);
    }
    const std::size_t found = rows.size();
    const std::size_t appended = found > 0 && list.append(std::move(rows)) ? found : 0;
    log.log("  线程：1  读取成功，成功提取了：  " + std::to_string(addedBefore + appended) +
            "  个宝贝\r\n");
    return appended;
}

std::size_t addShownPage(std::string_view address, std::string_view html, const Hosts& hosts,
                         ItemList& list, RunLog& log) {
    log.log("  正在读取本页宝贝：" + std::string(address) + "\r\n");
    return appendPageRows(shownPageRows(address, html, hosts), true, list, log);
}

}  // namespace quobix
