#include "harvest/item/row_check.h"

#include <string_view>

#include "text/strings.h"

namespace quobix {
namespace {

constexpr std::string_view kMissingPrefix = "缺少：";

std::string_view nameOf(RowValue value) {
    switch (value) {
        case RowValue::Title:
            return "标题";
        case RowValue::Price:
            return "价格";
        case RowValue::MainPicture:
            return "主图";
        case RowValue::Stock:
            return "库存";
        case RowValue::Category:
            break;
    }
    return "类目";
}

// A price above 0: the Taobao row's price, or for the 商机助理 kind the price of any tier
// ("minimum:price" items joined by "`").
bool hasPrice(const ItemRecord& item, PackageKind kind) {
    if (kind == PackageKind::Taobao) {
        return readNumber(item.price) > 0;
    }
    // For "2:0`10:3.5" the first tier's price is 0 and the second's is 3.5, so the item has a
    // price. A tier without a colon is passed over.
    for (const std::string& tier : split(item.priceRanges, "`")) {
        const std::size_t colon = tier.find(':');
        if (colon != std::string::npos && readNumber(tier.substr(colon + 1)) > 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<RowValue> missingRowValues(const ItemRecord& item, PackageKind kind) {
    std::vector<RowValue> missing;
    // Trimmed first, so a title of nothing but blanks counts as missing.
    if (trim(item.title).empty()) {
        missing.push_back(RowValue::Title);
    }
    if (!hasPrice(item, kind)) {
        missing.push_back(RowValue::Price);
    }
    if (trim(item.picture).empty()) {
        missing.push_back(RowValue::MainPicture);
    }
    if (readNumber(item.num) <= 0) {
        missing.push_back(RowValue::Stock);
    }
    // Asked of the Taobao kind alone; the other kind's item passes with an empty cid.
    if (kind == PackageKind::Taobao && trim(item.cid).empty()) {
        missing.push_back(RowValue::Category);
    }
    return missing;
}

std::string rowValueNames(const std::vector<RowValue>& values) {
    std::string names;
    for (const RowValue value : values) {
        // The separator goes before every name but the first: Title and Stock give "标题、库存", and an
        // empty list gives "".
        if (!names.empty()) {
            names += "、";
        }
        names += nameOf(value);
    }
    return names;
}

std::string incompleteItemMessage(const ItemPosition& at, std::string_view offerId,
                                  const std::vector<RowValue>& missing) {
    return workerLabel(at.worker) + " 第：" + itemPosition(at.item, at.total) + " 个宝贝 " +
           std::string(offerId) + " 不完整，" + std::string(kMissingPrefix) +
           rowValueNames(missing);
}

// The short form, without worker, position or offer id: a missing price alone gives "不完整，缺少：价格".
std::string incompleteItemReason(const std::vector<RowValue>& missing) {
    return "不完整，" + std::string(kMissingPrefix) + rowValueNames(missing);
}

RowCheck checkRow(const ItemRecord& item, PackageKind kind, bool incompleteToPackage) {
    RowCheck check;
    check.missing = missingRowValues(item, kind);
    if (!check.missing.empty() && !incompleteToPackage) {
        check.failure = incompleteItemReason(check.missing);
    }
    return check;
}

}  // namespace quobix
