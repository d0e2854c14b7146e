/*
 * Turns two looks at one offer into a list of changes and puts such lists in report order.
 * compareSnapshots settles the gone case first, then compares the title, the tiers, the offer's
 * stock and the variants, passing one ChangeList along so that the findings land in a single
 * vector in that order. Prices and stock are compared as text; a price is parsed as a number just
 * for its percent. sortForReport relies on those percents being filled in already.
 */
#include "catalogue/source_changes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

namespace quobix {
namespace {

// The change is relative to the old price: "10" to "12.5" gives (12.5 - 10) / 10 * 100 = 25. There
// is no percent when either text is not wholly a number, such as "10-12", or when the old price is
// zero or negative.
std::optional<double> percentChange(std::string_view before, std::string_view after) {
    const auto from = priceNumber(before);
    const auto to = priceNumber(after);
    if (!from || !to || *from <= 0) {
        return std::nullopt;
    }
    return (*to - *from) / *from * 100.0;
}

// Reports the move to "0" from a known stock: "5" to "0" counts, while "" to "0" and "0" to "0" do
// not.
bool soldOut(std::string_view before, std::string_view after) {
    return after == "0" && !before.empty() && before != "0";
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : "、") + name;
    }
    return text;
}

class ChangeList {
public:
    // Keeps references to both arguments, so the snapshot and the vector must outlive the list.
    ChangeList(const OfferSnapshot& after, std::vector<SourceChange>& changes)
        : m_after(after), m_changes(changes) {}
    void add(ChangeKind kind, std::string what, std::string before, std::string after) {
        SourceChange change;
        change.offerId = m_after.offerId;
        change.kind = kind;
        change.what = std::move(what);
        change.before = std::move(before);
        change.after = std::move(after);
        // Reads the members, because the parameters have been moved from by now.
        if (kind == ChangeKind::Price) {
            change.percent = percentChange(change.before, change.after);
        }
        m_changes.push_back(std::move(change));
    }

private:
    const OfferSnapshot& m_after;
    std::vector<SourceChange>& m_changes;
};

// Pairs tiers by the text of their minimum; a tier found in one look alone adds no change.
void compareTiers(const OfferSnapshot& before, const OfferSnapshot& after, ChangeList& list) {
    for (const SnapshotTier& tier : after.tiers) {
        const auto old =
            std::find_if(before.tiers.begin(), before.tiers.end(),
                         [&](const SnapshotTier& t) { return t.minimum == tier.minimum; });
        if (old != before.tiers.end() && old->price != tier.price) {
            list.add(ChangeKind::Price, "≥" + tier.minimum, old->price, tier.price);
        }
    }
}

void compareVariants(const OfferSnapshot& before, const OfferSnapshot& after, ChangeList& list) {
    std::map<std::string, const SnapshotVariant*> old;
    for (const SnapshotVariant& variant : before.variants) {
        // Of two variants with the same name, emplace keeps the first. The pointers lead into
        // before.variants, which must not change while the map is in use.
        old.emplace(variantName(variant), &variant);
    }
    std::vector<std::string> came;
    std::vector<std::string> stayed;
    for (const SnapshotVariant& variant : after.variants) {
        const std::string name = variantName(variant);
        const auto found = old.find(name);
        if (found == old.end()) {
            came.push_back(name);
            continue;
        }
        stayed.push_back(name);
        // Each look supplies its own reference price, so a new reference price shows as a price
        // change of a variant that has no price of its own.
        const std::string oldPrice = variantPrice(*found->second, before);
        const std::string newPrice = variantPrice(variant, after);
        if (oldPrice != newPrice) {
            list.add(ChangeKind::Price, name, oldPrice, newPrice);
        }
        if (soldOut(found->second->stock, variant.stock)) {
            list.add(ChangeKind::SoldOut, name, found->second->stock, variant.stock);
        }
    }
    std::vector<std::string> went;
    for (const SnapshotVariant& variant : before.variants) {
        const std::string name = variantName(variant);
        if (std::find(stayed.begin(), stayed.end(), name) == stayed.end()) {
            went.push_back(name);
        }
    }
    // Arrivals and departures share one entry, so a renamed variant appears in it twice: the old
    // name in before, the new one in after.
    if (!came.empty() || !went.empty()) {
        list.add(ChangeKind::Variants, "", joined(went), joined(came));
    }
}

}  // namespace

std::optional<double> priceNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "12.5元" parses 12.5 but ends
    // early and is refused. Empty text is refused through the error code.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string percentText(const std::optional<double>& percent) {
    if (!percent) {
        return "";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f%%", *percent);
    return text;
}

std::string_view changeKindKey(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Price:
            return "price";
        case ChangeKind::SoldOut:
            return "sold-out";
        case ChangeKind::Variants:
            return "variants";
        case ChangeKind::Title:
            return "title";
        case ChangeKind::Gone:
            return "gone";
    }
    // Reached just by a value outside the enumerators. With no default label, a compiler can warn
    // when a new kind lacks its case.
    return "";
}

std::string_view changeKindName(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Price:
            return "价格";
        case ChangeKind::SoldOut:
            return "售罄";
        case ChangeKind::Variants:
            return "规格";
        case ChangeKind::Title:
            return "标题";
        case ChangeKind::Gone:
            return "下架";
    }
    return "";
}

std::vector<SourceChange> compareSnapshots(const OfferSnapshot& before,
                                           const OfferSnapshot& after) {
    std::vector<SourceChange> changes;
    ChangeList list(after, changes);
    // A gone look carries no title, tiers or variants, so comparing further would report them as
    // removed. Two gone looks in a row give no change.
    if (after.gone) {
        if (!before.gone) {
            list.add(ChangeKind::Gone, "", before.title, "");
        }
        return changes;
    }
    if (before.title != after.title) {
        list.add(ChangeKind::Title, "", before.title, after.title);
    }
    compareTiers(before, after, list);
    if (soldOut(before.stock, after.stock)) {
        list.add(ChangeKind::SoldOut, "", before.stock, after.stock);
    }
    compareVariants(before, after, list);
    return changes;
}

const OfferSnapshot* baselineOf(const OfferSnapshot* newest, const OfferSnapshot* newestSeen,
                                const OfferSnapshot& now) {
    if (newest != nullptr && newest->gone && !now.gone) {
        return newestSeen;
    }
    return newest;
}

void sortForReport(std::vector<SourceChange>& changes) {
    std::stable_sort(changes.begin(), changes.end(),
                     [](const SourceChange& a, const SourceChange& b) {
                         const bool aPrice = a.kind == ChangeKind::Price;
                         const bool bPrice = b.kind == ChangeKind::Price;
                         if (aPrice != bPrice) {
                             return aPrice;
                         }
                         // A price change without a percent counts as 0 and so falls between rises
                         // and falls: +20, none, -5.
                         if (aPrice) {
                             return a.percent.value_or(0) > b.percent.value_or(0);
                         }
                         // The declaration order of ChangeKind decides here, so moving an
                         // enumerator reorders the report.
                         return a.kind < b.kind;
                     });
}

}  // namespace quobix
