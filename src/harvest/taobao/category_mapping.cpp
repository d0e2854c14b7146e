#include "harvest/taobao/category_mapping.h"

#include <algorithm>

#include "harvest/taobao/category_catalog.h"
#include "text/encoding.h"
#include "text/strings.h"
#include "text/text_between.h"
#include "web/page_request.h"

namespace quobix {
namespace {

constexpr std::string_view kSearchPath =
    "/auction/json/get_category.htm?isB2CSeller=false&is3CSeller=false&isSynergicSeller=false"
    "&isAliMall=false&isFinancingSeller=false&_input_charset=gb2312&keyword=";
// Three bytes in UTF-8, so the position found for it in a name is a byte offset; cutting there
// never splits a character.
constexpr std::string_view kEnumerationComma = "、";

}  // namespace

bool isCategoryId(std::string_view id) {
    return !id.empty() &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The bytes are those of the GBK form, which the address announces with _input_charset. For
// example "a中" is 61 D6 D0 in GBK and becomes "%61%D6%D0".
std::string encodeKeyword(std::string_view keyword) {
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : utf8ToGbk(keyword)) {
        // Where char is signed, bytes from 0x80 up are negative, and the shift would then index
        // outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        encoded += kHex[byte >> 4];
        encoded += kHex[byte & 0x0F];
    }
    return encoded;
}

std::string categorySearchAddress(std::string_view keyword, const Hosts& hosts) {
    const std::string origin = hosts.origin(HostKey::CategorySearch, "https");
    if (origin.empty()) {
        return {};
    }
    // The keyword goes last because kSearchPath ends in "keyword=".
    return origin + std::string(kSearchPath) + encodeKeyword(keyword);
}

std::string firstSid(std::string_view answer) {
    // The answer is searched as plain text, so the field must stand exactly as sid":" with no
    // space after the colon.
    std::string sid = textBetween(answer, "sid\":\"", "\"");
    return isCategoryId(sid) ? sid : std::string();
}

std::string categorySearch(std::string_view keyword, const Hosts& hosts) {
    const std::string address = categorySearchAddress(keyword, hosts);
    return address.empty() ? std::string() : firstSid(web::fetchPageText(address));
}

// With the title "T恤50%棉" and the name "男装、女装" the keywords are "T恤50棉男装、女装", "男装、女装" and "男装".
std::array<std::string, 3> categoryKeywords(std::string_view title, std::string_view categoryName) {
    const std::size_t comma = categoryName.find(kEnumerationComma);
    return {
        replaceAll(std::string(title) + std::string(categoryName), "%", ""),
        std::string(categoryName),
        comma == std::string_view::npos ? std::string()
                                        : std::string(categoryName.substr(0, comma)),
    };
}

CategoryName offerCategoryName(std::string_view sourceCatId, const DetailPageValues& values,
                               const CategoryTable& table) {
    return categoryNameOf(isCategoryId(sourceCatId) ? table.nameOf(sourceCatId) : std::string(),
                          values);
}

std::string mapCategory(std::string_view categoryName, std::string_view title, const Hosts& hosts) {
    for (const std::string& keyword : categoryKeywords(title, categoryName)) {
        if (keyword.empty()) {
            continue;
        }
        std::string categoryId = categorySearch(keyword, hosts);
        if (!categoryId.empty()) {
            return categoryId;
        }
    }
    return {};
}

void categoryStage(ItemWork& work, const RunInputs& inputs) {
    if (inputs.kind != PackageKind::Taobao) {
        return;
    }
    const std::shared_ptr<CategoryCatalog> catalog = catalogOf(inputs);
    const CategoryName name =
        offerCategoryName(work.item.sourceCatId, pageValuesOf(work, inputs.kind), catalog->table());
    work.item.cid = mapCategory(name.name, work.item.title, inputs.hosts);
}

}  // namespace quobix
