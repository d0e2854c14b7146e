#pragma once
// The road of one item through a worker: the stages in run order. A new stage (SKUs,
// category mapping, attributes, description, pictures) is one more entry in
// standardPipeline(), and the run itself does not change.

#include <optional>
#include <string>
#include <string_view>

#include "harvest/item/item_work.h"

namespace quobix {

// The stages in the order every item passes them: basic values and title decoding (after
// which the description with its pictures, and the colour and main pictures, start coming
// in), the kind's mapping stages (Taobao
// kind: category, SKU list and price, colour pictures, attribute matching; 商机助理 kind:
// the 1688 feature matching, then the SKU array and pictures), the basic-values-done line,
// description, description pictures, mobile description, hidden source link, main pictures,
// title cleaning.
ItemPipeline standardPipeline();

// Runs one step of an item; what it threw, as the item's failure reason (stageFailedReason),
// std::nullopt when it ran through. A step that throws fails its item, never the program.
template <typename Step>
std::optional<std::string> guardedStep(std::string_view stepName, Step&& step) {
    try {
        step();
        return std::nullopt;
    } catch (const std::exception& error) {
        return stageFailedReason(stepName, error.what());
    } catch (...) {
        return stageFailedReason(stepName, {});
    }
}

// One stage of the pipeline over the item, guarded as guardedStep says; the reason a stage
// set in work.failure when it ran through.
std::optional<std::string> runStage(const PipelineStage& stage, ItemWork& work,
                                    const RunInputs& inputs);

// The stages themselves, for pipelines that tests assemble.
void basicValuesStage(ItemWork& work, const RunInputs& inputs);
void basicValuesDoneStage(ItemWork& work, const RunInputs& inputs);
// Hands the fetch of the description to the worker's pool, and with it the fetches of the
// description's pictures as soon as it came (when they are stored), so that both come in
// while the mapping steps run. Nothing without a pool or a description address.
void descriptionFetchStage(ItemWork& work, const RunInputs& inputs);
// The description fetched from the page's description address (or as descriptionFetchStage
// fetched it), with its two log lines.
void descriptionStage(ItemWork& work, const RunInputs& inputs);
// wireless_desc from descriptionPictures, after the description pictures are stored.
void mobileDescriptionStage(ItemWork& work, const RunInputs& inputs);
// The hidden link to the source offer appended to the description, when the wizard asks.
void hiddenSourceLinkStage(ItemWork& work, const RunInputs& inputs);
void titleCleaningStage(ItemWork& work, const RunInputs& inputs);

}  // namespace quobix
