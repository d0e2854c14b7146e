#include "session/source_history.h"

#include <algorithm>
#include <map>

#include "catalogue/catalogue.h"
#include "catalogue/source_changes.h"

namespace quobix {
namespace {

constexpr const char* kLowestPrice = "最低价";

}  // namespace

std::vector<PriceLine> priceHistory(const std::vector<OfferSnapshot>& history) {
    PriceLine lowest{kLowestPrice, {}};
    std::vector<PriceLine> variants;
    std::map<std::string, std::size_t> variantLine;
    for (const OfferSnapshot& look : history) {
        if (look.gone) {
            continue;
        }
        std::optional<double> least;
        const auto consider = [&least](const std::optional<double>& price) {
            if (price && (!least || *price < *least)) {
                least = price;
            }
        };
        for (const SnapshotTier& tier : look.tiers) {
            consider(priceNumber(tier.price));
        }
        for (const SnapshotVariant& variant : look.variants) {
            const std::optional<double> price = priceNumber(variantPrice(variant, look));
            consider(price);
            if (!price) {
                continue;
            }
            const std::string name = variantName(variant);
            const auto [line, added] = variantLine.emplace(name, variants.size());
            if (added) {
                variants.push_back({name, {}});
            }
            variants[line->second].points.push_back({look.takenAt, *price});
        }
        if (look.tiers.empty() && look.variants.empty()) {
            consider(priceNumber(look.referencePrice));
        }
        if (least) {
            lowest.points.push_back({look.takenAt, *least});
        }
    }
    std::vector<PriceLine> lines{std::move(lowest)};
    lines.insert(lines.end(), variants.begin(), variants.end());
    return lines;
}

std::vector<PriceLine> priceHistory(Catalogue& catalogue, std::string_view offerId) {
    return priceHistory(catalogue.history(offerId));
}

std::optional<LastChange> lastChange(const std::vector<OfferSnapshot>& history) {
    for (std::size_t i = history.size(); i-- > 1;) {
        const OfferSnapshot* newest = &history[i - 1];
        const OfferSnapshot* newestSeen = nullptr;
        for (std::size_t j = i; j-- > 0;) {
            if (!history[j].gone) {
                newestSeen = &history[j];
                break;
            }
        }
        const OfferSnapshot* before = baselineOf(newest, newestSeen, history[i]);
        if (before == nullptr) {
            continue;
        }
        std::vector<SourceChange> changes = compareSnapshots(*before, history[i]);
        if (!changes.empty()) {
            sortForReport(changes);
            return LastChange{history[i].takenAt, std::move(changes)};
        }
    }
    return std::nullopt;
}

std::vector<CatalogueRow> catalogueRows(Catalogue& catalogue) {
    std::vector<CatalogueRow> rows;
    for (CatalogueEntry& entry : catalogue.entries()) {
        std::optional<LastChange> change = lastChange(catalogue.history(entry.offerId));
        rows.push_back({std::move(entry), std::move(change)});
    }
    return rows;
}

ChangeMark changeMark(const std::vector<SourceChange>& changes) {
    if (changes.empty()) {
        return ChangeMark::None;
    }
    const auto any = [&changes](auto test) {
        return std::any_of(changes.begin(), changes.end(), test);
    };
    if (any([](const SourceChange& c) { return c.kind == ChangeKind::Gone; })) {
        return ChangeMark::Lost;
    }
    if (any([](const SourceChange& c) {
            return c.kind == ChangeKind::Price && c.percent.value_or(0) > 0;
        })) {
        return ChangeMark::Rise;
    }
    if (any([](const SourceChange& c) { return c.kind == ChangeKind::SoldOut; })) {
        return ChangeMark::Lost;
    }
    return ChangeMark::Changed;
}

std::string changeText(const SourceChange& change) {
    std::string text(changeKindName(change.kind));
    if (!change.what.empty()) {
        text += " " + change.what;
    }
    if (change.kind != ChangeKind::Gone) {
        text += " " + (change.before.empty() ? std::string("-") : change.before) + "→" +
                (change.after.empty() ? std::string("-") : change.after);
    }
    if (change.percent) {
        text += " " + percentText(change.percent);
    }
    return text;
}

}  // namespace quobix
