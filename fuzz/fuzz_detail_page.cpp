// A detail page as the marketplace might send it: read for both package kinds (by the marked
// page's reader and, where the page carries a data object, the current page's), the basic
// values, the price tiers, the SKU list and array and the description's script answers; and
// the bytes as an object literal on their own; and the bytes as a saved page that inspect
// reads, with the Category name it gives.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "harvest/description/description.h"
#include "harvest/page/current_page_reader.h"
#include "harvest/page/detail_page.h"
#include "harvest/page/detail_page_reader.h"
#include "harvest/page/inspect_page.h"
#include "harvest/price/sale_properties.h"
#include "text/encoding.h"
#include "text/json_literal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string page = quobix::pageText(bytes);
    for (const quobix::PackageKind kind :
         {quobix::PackageKind::Taobao, quobix::PackageKind::Alibaba}) {
        quobix::ItemRecord item;
        item.offerId = "1";
        quobix::extractBasicValues(page, kind, item);
        const quobix::DetailPageValues values = quobix::readDetailPage(page, kind);
        quobix::WizardOptions wizard;
        wizard.priceAdjustment = true;
        wizard.priceRule = quobix::PriceRule{quobix::PriceOperation::Multiply, 1.2};
        quobix::buildSkuList(values, wizard);
        quobix::buildSkuArray(values.skuMap, item.productFeatureList, values.saleDimensions);
        quobix::buildSkuPictures(values, page);
        quobix::readMarkedPage(page, kind);
    }
    quobix::splitLocation(page);

    const quobix::JsonLiteral literal(page);
    constexpr std::array<std::string_view, 3> kNames{"offerTitle", "skuInfoMap", "price"};
    for (const quobix::JsonNode& node : literal.root().firstMembers(kNames)) {
        for (const auto& [name, member] : node.members()) {
            member.text();
        }
        for (const quobix::JsonNode& item : node.items()) {
            item.text();
        }
    }
    quobix::unpackOfferDetails(page);
    quobix::unpackVarDesc(page);

    const quobix::PageInspection inspection =
        quobix::inspectPage(quobix::savedPageText(bytes), [](std::string_view id) {
            return id.size() % 2 == 0 ? std::string() : std::string("类目");
        });
    QUOBIX_FUZZ_CHECK(inspection.categoryName.name.size() <= quobix::kMaxCategoryNameBytes);
    QUOBIX_FUZZ_CHECK(inspection.categoryName.name.empty() == inspection.categoryName.home.empty());
    quobix::inspectionJson(inspection);
    return 0;
}
