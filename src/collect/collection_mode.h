#pragma once
// The Collection mode: which kind of address the Add command expects. The three collection
// buttons of the toolbar switch it; each mode has its own caption before the Address box,
// its own banner text and its own prompt.

#include <optional>
#include <string_view>

namespace quobix {

enum class CollectionMode {
    None,     // no mode chosen
    Single,   // "单品": single offers, one address per line
    Listing,  // "列表": one category or search listing of a shop
    Shop,     // "店铺": a whole shop
};

// The mode's stored text: "单品", "列表", "店铺", "" for none.
std::string_view collectionModeText(CollectionMode mode);

// The mode a front end names: "single", "listing", "shop" (the command line's words) or the
// stored texts; std::nullopt for anything else.
std::optional<CollectionMode> parseCollectionMode(std::string_view text);

// What a mode switch shows.
struct CollectionModeView {
    std::string_view caption;     // the label before the Address box
    std::string_view bannerText;  // the Mode banner's line
    std::string_view prompt;      // the Address box after focus loss with the box empty
};

// The view of a mode; all texts empty for CollectionMode::None.
CollectionModeView collectionModeView(CollectionMode mode);

}  // namespace quobix
