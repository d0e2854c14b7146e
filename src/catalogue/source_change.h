#pragma once
// One change at the source between two looks at an offer, as the reports and the 货源检查
// tab show it, with the names of its kinds.

#include <optional>
#include <string>
#include <string_view>

namespace quobix {

enum class ChangeKind { Price, SoldOut, Variants, Title, Gone };

// The kind's key: "price", "sold-out", "variants", "title", "gone".
std::string_view changeKindKey(ChangeKind kind);
// Its name in the Chinese table: "价格", "售罄", "规格", "标题", "下架".
std::string_view changeKindName(ChangeKind kind);

struct SourceChange {
    std::string offerId;
    ChangeKind kind = ChangeKind::Price;
    // Which tier ("≥10") or variant ("红色 / S") changed; "" for the offer as a whole.
    std::string what;
    // Price: the prices; sold-out: the stock; title: the titles; variants: the variants that
    // went and those that came, each joined by "、"; gone: the title, and "".
    std::string before;
    std::string after;
    std::optional<double> percent;  // price: the change in percent of the old price
    std::string package;            // where the offer was copied to last
    friend bool operator==(const SourceChange&, const SourceChange&) = default;
};

}  // namespace quobix
