/*
 * Fetches a category's attribute definitions from two marketplace endpoints and returns the
 * answers as text. The posting form is a POST built from a caller's template, which is split into
 * cookies and body before the category id is filled in. The SPU look-up carries everything in its
 * address: the public overloads check the level ids and join them into a path, and one shared
 * helper adds the host and category and sends it. Ids are checked before a request is built,
 * because they are spliced into addresses and the form body as they stand.
 */
#include "harvest/features/posting_form.h"

#include "text/strings.h"
#include "web/cookie_merge.h"
#include "web/page_request.h"
#include "web/read_cookies.h"

namespace quobix {
namespace {

constexpr std::string_view kTemplateCookieEnd = "\r\n\r\n";
constexpr std::string_view kCategoryPlaceholder = "{cate}";
constexpr std::string_view kPostingFormPath = "/offer/post/fill_product_info.htm";
constexpr std::string_view kChooseCategoryPath =
    "/offer/post/choose_category.htm?operator=new&fromWhere=normal";
// The form answers a browser; these are the lines of the one it was made for.
constexpr std::string_view kPostingFormAgent =
    "User-Agent: Mozilla/5.0 (Windows NT 6.3; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/31.0.1650.63 Safari/537.36 TheWorld 6";
constexpr std::string_view kPostingFormContentType =
    "content-type: application/x-www-form-urlencoded";

constexpr std::string_view kSpuLookupPath =
    "/spu/ajax/getLevelInfoByPath.htm?callback=jQuery172097093808716732_1472268712951&catId=";
constexpr std::string_view kSpuPathValues = "&pathValues=";
constexpr std::string_view kSpuIdSeparator = "%3A";     // ":" between a fid and its vid
constexpr std::string_view kSpuLevelSeparator = "%3E";  // ">" between two levels

// Ids of the look-up's path: digits, or empty where the answer that gave them had none.
bool isPathId(std::string_view id) {
    // Empty is accepted on its own, so a value whose vid was not found still gives a level such as
    // "20%3A".
    return id.empty() || isAsciiDigits(id);
}

// The separator is already percent-encoded, so the text goes into the address unchanged: fid "20"
// and vid "35" give "20%3A35".
std::string spuLevelText(SpuLevel level) {
    return std::string(level.fid) + std::string(kSpuIdSeparator) + std::string(level.vid);
}

std::string fetchSpuPath(std::string_view sourceCatId, std::string_view path, const Hosts& hosts) {
    const std::string origin = hosts.origin(HostKey::Spu, "https");
    if (origin.empty() || !isAsciiDigits(sourceCatId)) {
        return {};
    }
    std::string address = origin;
    address += kSpuLookupPath;
    address += sourceCatId;
    address += kSpuPathValues;
    address += path;
    // A look-up that fails on the way adds nothing, not the part that had arrived.
    web::PageRequest request;
    request.url = std::move(address);
    // fetch() fills responseHeaders in the request it is given, so the headers can only be read
    // after this call.
    const std::string body = web::fetch(request);
    if (request.responseHeaders.empty()) {
        return {};
    }
    return web::pageTextOfAnswer(body, request.responseHeaders);
}

}  // namespace

// Only the first empty line splits: "a=1\r\n\r\nb={cate}" gives cookies "a=1" and body "b={cate}",
// and a later empty line stays in the body.
PostingFormTemplate splitPostingFormTemplate(std::string_view postingTemplate) {
    const std::size_t end = postingTemplate.find(kTemplateCookieEnd);
    if (end == std::string_view::npos) {
        return {{}, std::string(postingTemplate)};
    }
    return {std::string(postingTemplate.substr(0, end)),
            std::string(postingTemplate.substr(end + kTemplateCookieEnd.size()))};
}

std::string postingFormAddress(const Hosts& hosts) {
    const std::string origin = hosts.origin(HostKey::Offer, "https");
    return origin.empty() ? std::string() : origin + std::string(kPostingFormPath);
}

std::string requestPostingForm(std::string_view sourceCatId, std::string_view postingTemplate,
                               const Hosts& hosts) {
    const std::string address = postingFormAddress(hosts);
    if (address.empty() || !isAsciiDigits(sourceCatId)) {
        return {};
    }
    PostingFormTemplate parts = splitPostingFormTemplate(postingTemplate);

    // The seller's own login, as the store holds it, wins over the template's cookies.
    std::string loginCookies = web::readCookies(address);
    std::string cookieText = std::move(parts.cookieText);
    // The merge changes cookieText in place, so it has to run before the text is moved into the
    // request.
    web::cookieMerge(cookieText, loginCookies);

    web::PageRequest request;
    request.url = address;
    request.method = web::Method::Post;
    // The id was checked to be digits above, so it needs no form encoding here.
    request.formText = replaceAll(parts.formBody, kCategoryPlaceholder, sourceCatId);
    request.cookieText = std::move(cookieText);
    // Lines are joined by CR LF with none after the last. The Referer takes the offer host with
    // "http", while the address itself was built with "https".
    request.extraHeaders =
        std::string(kPostingFormAgent) + "\r\n" + std::string(kPostingFormContentType) +
        "\r\nReferer: " + hosts.origin(HostKey::Offer, "http") + std::string(kChooseCategoryPath);
    const std::string body = web::fetch(request);
    return web::pageTextOfAnswer(body, request.responseHeaders);
}

std::string fetchSpuLookup(std::string_view sourceCatId, SpuLevel level, const Hosts& hosts) {
    if (!isPathId(level.fid) || !isPathId(level.vid)) {
        return {};
    }
    return fetchSpuPath(sourceCatId, spuLevelText(level), hosts);
}

std::string fetchSpuLookup(std::string_view sourceCatId, SpuLevel level, SpuLevel child,
                           const Hosts& hosts) {
    // One bad id among the four drops the whole look-up, since a path with a piece left out would
    // ask for something else.
    for (const std::string_view id : {level.fid, level.vid, child.fid, child.vid}) {
        if (!isPathId(id)) {
            return {};
        }
    }
    // Parent first, then child: levels 20/35 and 7/9 give "20%3A35%3E7%3A9".
    return fetchSpuPath(sourceCatId,
                        spuLevelText(level) + std::string(kSpuLevelSeparator) + spuLevelText(child),
                        hosts);
}

}  // namespace quobix
