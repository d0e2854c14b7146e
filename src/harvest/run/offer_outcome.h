#pragma once
// What one offer taken alone came to (a single offer, 预览), in the terms a seller acts on.

namespace quobix {

enum class OfferOutcome {
    Harvested,      // every stage ran and the item has a title
    NoPage,         // not an offer id, or the marketplace gave no page
    SecurityCheck,  // the marketplace answered with its security check
    StageFailed,    // a stage threw, or the row check kept it out: the reason says why
    NoTitle,        // the page gave no title (offer removed, or not an offer page)
    Stopped,        // the one who asked for it gave it up between two stages
};

}  // namespace quobix
