/*
 * Turns page text into item rows and adds them to the list, with log lines for the user. An
 * address that is itself an offer page gives one row; any other page goes through the known
 * layouts first and the general offer reader second.
 */
#include "collect/page_offers.h"

#include "collect/listing_offers.h"
#include "collect/listing_page.h"
#include "shell/hosts.h"
#include "shell/run_log.h"
#include "text/markup_text.h"
#include "text/text_between.h"

namespace quobix {

std::string cutOffLayoutMessage(std::string_view layout) {
    return "  本页太大，宝贝格式“" + std::string(layout) +
           "”超出匹配上限没有读完，改用通用方式识别宝贝！\r\n";
}

std::vector<ItemRow> listingPageRows(std::string_view pageText, const Hosts& hosts, RunLog* log) {
    ListingPageReading reading = readListingPage(pageText);
    if (log != nullptr) {
        for (const ListingLayout* layout : reading.cutOff) {
            log->log(cutOffLayoutMessage(layout->name));
        }
    }
    // The test is on the layout, not the rows: a layout that matched without usable links still
    // returns its empty result, and the general reader is not asked.
    if (reading.layout != nullptr) {
        return std::move(reading.rows);
    }
    return readListingOffers(pageText, hosts);
}

std::vector<ItemRow> shownPageRows(std::string_view address, std::string_view pageText,
                                   const Hosts& hosts, RunLog* log) {
    std::string id = offerIdOfAddress(address, hosts);
    if (id.empty()) {
        return listingPageRows(pageText, hosts, log);
    }
    std::string title = markupText(textBetween(pageText, "<title>", "</title>", 0, true));
    // Braced initialisers are evaluated left to right, so the address is built from the id before
    // the id is moved away.
    return {ItemRow{std::move(title), "", offerPageAddress(id, hosts), std::move(id)}};
}

std::size_t appendPageRows(std::vector<ItemRow> rows, bool pageRead, ItemList& list, RunLog& log,
                           std::size_t addedBefore) {
    // A page that could not be read gets no line about missing offers.
    if (pageRead && rows.empty()) {
        log.log(kLogPageWithoutOffers);
    }
    // The count is taken before the rows are moved into the list. The logged figure includes
    // addedBefore; the returned one covers this page alone and is 0 when the append fails.
    const std::size_t found = rows.size();
    const std::size_t appended = found > 0 && list.append(std::move(rows)) ? found : 0;
    log.log("  线程：1  读取成功，成功提取了：  " + std::to_string(addedBefore + appended) +
            "  个宝贝\r\n");
    return appended;
}

std::size_t addShownPage(std::string_view address, std::string_view html, const Hosts& hosts,
                         ItemList& list, RunLog& log) {
    log.log("  正在读取本页宝贝：" + std::string(address) + "\r\n");
    return appendPageRows(shownPageRows(address, html, hosts, &log), true, list, log);
}

}  // namespace quobix
