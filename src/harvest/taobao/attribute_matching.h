#pragma once
// Attribute matching (Taobao Assistant kind): the item's attribute list becomes Taobao
// property and value ids of its category, typed-in values, custom sale values and the food
// fields; the SKU list and the colour entries of the picture list take the ids of their
// values.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "harvest/item/item_work.h"
#include "harvest/taobao/property_lookups.h"
#include "package/item_record.h"

namespace quobix {

// The Taobao side's fixed ids.
inline constexpr std::string_view kBrandPropertyId = "20000";
inline constexpr std::string_view kSalePropertyId = "20509";
inline constexpr std::string_view kColourPropertyId = "1627207";
inline constexpr std::string_view kInputValueId = "573570674";
inline constexpr std::uint32_t kFirstMadeUpId = 99900000;
inline constexpr std::uint32_t kLastMadeUpId = 99999999;

struct AttributeMatchingOptions {
    bool brandToOther = false;  // the wizard's "品牌改为“other/其他”"
    bool customToStandard = false;  // the options tab's "自定义销售属性自动转标准属性（…）"
    // The Attribute mappings: "left==right" lines separated by CR LF.
    std::string attributeMappings;
    // Draws an id for a property without one and a custom sale value; from kFirstMadeUpId to
    // kLastMadeUpId. Empty: a random engine seeded from std::random_device.
    std::function<std::uint32_t()> madeUpId;
};

// A made-up id from a std::random_device-seeded engine of the calling thread.
std::uint32_t randomMadeUpId();

// Match attributes: fills cateProps, inputPids, inputValues, propAlias, input_custom_cpv and
// foodparame of `item` from its attributeList, and rewrites its skuList and the colour
// entries of its picture list. `lookups` is the category's Property list ("鞋码" read as
// "尺码"); an empty one makes every attribute a typed-in value and drops every SKU value.
void matchAttributes(ItemRecord& item, const PropertyLookups& lookups,
                     const AttributeMatchingOptions& options);

// Taobao Assistant kind: the Property list of the item's category (kept for title cleaning)
// and the matching.
void attributeMatchingStage(ItemWork& work, const RunInputs& inputs);

}  // namespace quobix
