#pragma once
// The road of one item through a worker: the stages in run order. A new stage (SKUs,
// category mapping, attributes, description, pictures) is one more entry in
// standardPipeline(), and the run itself does not change.

#include "harvest/item/item_work.h"

namespace quobix {

// The stages in the order every item passes them: basic values and title decoding (after
// which the colour and main pictures start coming in), the kind's mapping stages (Taobao
// kind: category, SKU list and price, colour pictures, attribute matching; 商机助理 kind:
// the 1688 feature matching, then the SKU array and pictures), the basic-values-done line,
// description, description pictures, mobile description, hidden source link, main pictures,
// title cleaning.
ItemPipeline standardPipeline();

// The stages themselves, for pipelines that tests assemble.
void basicValuesStage(ItemWork& work, const RunInputs& inputs);
void basicValuesDoneStage(ItemWork& work, const RunInputs& inputs);
// The description fetched from the page's description address, with its two log lines.
void descriptionStage(ItemWork& work, const RunInputs& inputs);
// wireless_desc from descriptionPictures, after the description pictures are stored.
void mobileDescriptionStage(ItemWork& work, const RunInputs& inputs);
// The hidden link to the source offer appended to the description, when the wizard asks.
void hiddenSourceLinkStage(ItemWork& work, const RunInputs& inputs);
void titleCleaningStage(ItemWork& work, const RunInputs& inputs);

}  // namespace quobix
