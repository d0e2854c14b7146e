#include "harvest/description/description.h"

#include <algorithm>

#include "text/strings.h"
#include "text/text_between.h"
#include "web/page_request.h"

namespace quobix {
namespace {

constexpr std::string_view kOfferDetailsLeft = "var offer_details={#引号content#引号:#引号";
constexpr std::string_view kOfferDetailsRight = "#引号};";
constexpr std::string_view kVarDescLeft = "var desc='";
constexpr std::string_view kVarDescRight = "';";
constexpr std::string_view kRelativeSource = "=\"//";
constexpr std::string_view kAbsoluteSource = "=\"http://";

// An error page is HTML too: only a successful answer counts.
bool isHtmlAnswer(const web::FetchedPage& answer) {
    const std::size_t start = answer.text.find_first_not_of(" \t\r\n");
    return answer.status >= 200 && answer.status < 300 && start != std::string::npos &&
           answer.text[start] == '<';
}

}  // namespace

std::string unpackOfferDetails(std::string_view answer) {
    std::string content = textBetween(answer, kOfferDetailsLeft, kOfferDetailsRight);
    // Every escape loses its backslash: \" and \/ become the plain characters, and \n the
    // letter n. The text is UTF-8, so no backslash is ever the second byte of a character.
    std::erase(content, '\\');
    return content;
}

std::string unpackVarDesc(std::string_view answer) {
    return replaceAll(textBetween(answer, kVarDescLeft, kVarDescRight), kRelativeSource,
                      kAbsoluteSource);
}

std::string fetchDescription(std::string_view address, bool plainHtml) {
    if (address.empty()) {
        return {};
    }
    std::string description = unpackOfferDetails(web::fetchTextToFirstZero(address));
    if (description.empty()) {
        // Asked once more: an answer cut short on the way gets a second chance too.
        web::FetchedPage answer = web::fetchPageToFirstZero(address);
        description = unpackVarDesc(answer.text);
        if (description.empty() && plainHtml && isHtmlAnswer(answer)) {
            description = std::move(answer.text);
        }
    }
    return description;
}

std::string hiddenSourceLink(std::string_view offerPageAddress) {
    const std::string address(offerPageAddress);
    return "</p><" + std::string(kHiddenLinkOpenMarker) + "=\"" + address +
           "\"><span style=\"color:#ffffff;\">" + address + "</span>" +
           std::string(kHiddenLinkCloseMarker);
}

}  // namespace quobix
