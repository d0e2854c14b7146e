#pragma once
// The 商机助理 kind's attributes as the marketplace's own attribute ids: the item's
// "name:value" items looked up in the posting form's definitions for its 1688 category, the
// attributes that depend on a parent resolved through the SPU look-up, the rest dropped.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "harvest/item/item_work.h"
#include "shell/hosts.h"

namespace quobix {

// One SPU answer adds at most this much to the Form page, and all of an item's answers
// together at most kMaxSpuTextBytes: a look-up answers a few kilobytes, and a hostile one must
// not grow the page (and every search over it) without end.
inline constexpr std::size_t kMaxSpuAnswerBytes = 1u << 20;
inline constexpr std::size_t kMaxSpuTextBytes = 4u << 20;

// The Feature list: `attributeText` ("，" + items joined by "，" + "，") with every item the
// definitions resolve rewritten as "fid":"value" and every other item removed, so "，，"
// when none is left. An attribute with children in the form sends SPU look-ups whose answers
// are appended to `formPage`. An attribute the form does not define takes the feature id the
// offer page names for it (`pageFeatures`, by attribute name), and only without one is looked
// up in the SPU answers: the form's definition is the category's own word, the page's id is
// exact for this offer, and the SPU search is a loose one over whatever the answers hold.
std::string matchFeatures(std::string_view sourceCatId, std::string_view attributeText,
                          std::string& formPage, const Hosts& hosts,
                          std::span<const PageFeature> pageFeatures = {});

// 商机助理 kind: requests the posting form for the item's category into featureDefinitionPage,
// maps the attribute text, and builds productFeatureList from the mapped text.
void featureMatchingStage(ItemWork& work, const RunInputs& inputs);

}  // namespace quobix
