#pragma once
// What every listable offer has, checked on an item's row once its pipeline is through: a
// title, a price above 0, at least one main picture, stock, and for the Taobao kind a
// category. A row without them still imports, but as an offer that cannot be listed; the
// Run log names what it lacks, so that a change of the marketplace's pages does not go by
// unnoticed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/item/run_log_lines.h"
#include "package/item_record.h"

namespace quobix {

enum class RowValue { Title, Price, MainPicture, Stock, Category };

// The values the row lacks, in the order above; empty for a complete row.
std::vector<RowValue> missingRowValues(const ItemRecord& item, PackageKind kind);

// The seller's words for the values, joined by "、": "价格、主图".
std::string rowValueNames(const std::vector<RowValue>& values);

// The Run log line of an incomplete item: the worker, the item's position and id, and
// "缺少：" with the values it lacks.
std::string incompleteItemMessage(const ItemPosition& at, std::string_view offerId,
                                  const std::vector<RowValue>& missing);

// The failure reason of an incomplete item that is kept out of the package.
std::string incompleteItemReason(const std::vector<RowValue>& missing);

// The row check of an item through its pipeline, the same for a run, a single offer and
// 预览: what its row lacks and, when the seller keeps incomplete items out of the package
// (`incompleteToPackage` false), the failure that keeps it out.
struct RowCheck {
    std::vector<RowValue> missing;
    std::optional<std::string> failure;
};
RowCheck checkRow(const ItemRecord& item, PackageKind kind, bool incompleteToPackage);

}  // namespace quobix
