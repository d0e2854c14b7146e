/*
 * Maps each collection mode to its fixed texts, and a front end's words back to a mode. The views
 * returned point at string literals, so they stay valid for the whole run and callers may keep
 * them.
 */
#include "collect/collection_mode.h"

namespace quobix {

std::string_view collectionModeText(CollectionMode mode) {
    switch (mode) {
        case CollectionMode::Single:
            return "单品";
        case CollectionMode::Listing:
            return "列表";
        case CollectionMode::Shop:
            return "店铺";
        case CollectionMode::None:
            // None leaves the switch and shares the empty result below.
            break;
    }
    return "";
}

std::optional<CollectionMode> parseCollectionMode(std::string_view text) {
    // None is not among the modes tried, so an empty text yields std::nullopt and not
    // CollectionMode::None.
    for (const CollectionMode mode :
         {CollectionMode::Single, CollectionMode::Listing, CollectionMode::Shop}) {
        if (text == collectionModeText(mode)) {
            return mode;
        }
    }
    if (text == "single") {
        return CollectionMode::Single;
    }
    if (text == "listing") {
        return CollectionMode::Listing;
    }
    if (text == "shop") {
        return CollectionMode::Shop;
    }
    return std::nullopt;
}

// AddressEntry compares the box with these prompts to tell whether it may empty it, so a prompt
// must differ from anything a user would type, and from the start prompt and the multi-line
// marker, which a click must leave in place.
CollectionModeView collectionModeView(CollectionMode mode) {
    switch (mode) {
        case CollectionMode::Single:
            return {"宝贝地址：",
                    "【单个模式】 就是指定采集一个点宝贝 输入该宝贝地址即可进行采集 可以添加多个",
                    "请输入宝贝地址"};
        case CollectionMode::Listing:
            return {"列表地址：",
                    "【列表模式】 就是仅仅采集某个店铺的一个分类 输入分类的网页地址即可进行采集",
                    "请输入列表地址"};
        case CollectionMode::Shop:
            return {"店铺地址：",
                    "【店铺模式】 就是采集整个店铺的所有宝贝 只需输入店铺的首页地址即可进行采集",
                    "请输入店铺地址"};
        case CollectionMode::None:
            break;
    }
    return {};
}

}  // namespace quobix
