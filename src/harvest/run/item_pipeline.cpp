#include "harvest/run/item_pipeline.h"

#include "harvest/description/description.h"
#include "harvest/description/mobile_description.h"
#include "harvest/features/feature_matching.h"
#include "harvest/page/detail_page.h"
#include "harvest/pictures/pictures.h"
#include "harvest/price/sale_properties.h"
#include "harvest/taobao/attribute_matching.h"
#include "harvest/taobao/category_catalog.h"
#include "harvest/taobao/category_mapping.h"
#include "harvest/taobao/title_cleaner.h"
#include "web/transfer_abort.h"

namespace quobix {

// A stage's name is what the seller reads when it breaks off with an error.
ItemPipeline standardPipeline() {
    return {
        {"基本信息", basicValuesStage},
        {"描述下载", descriptionFetchStage},  // the description starts coming in
        {"图片下载", fetchPicturesStage},     // the colour and main pictures start coming in
        {"类目匹配", categoryStage},          // Taobao Assistant kind
        {"SKU和价格", skuListStage},          // Taobao Assistant kind
        {"颜色图片", colourPicturesStage},    // Taobao Assistant kind
        {"属性匹配", attributeMatchingStage},
        {"1688属性", featureMatchingStage},  // 商机助理 kind: the form and the feature list
        {"SKU和SKU图片", skuArrayStage},     // 商机助理 kind, after the feature list
        {"基本信息完成", basicValuesDoneStage},
        {"宝贝描述", descriptionStage},
        {"描述图片", descriptionPicturesStage},
        {"手机描述", mobileDescriptionStage},
        {"隐藏链接", hiddenSourceLinkStage},
        {"主图", mainPicturesStage},
        {"标题清理", titleCleaningStage},
        {"图片写入磁盘", picturesDurableStage},  // once, before the item's row is recorded
    };
}

std::optional<std::string> runStage(const PipelineStage& stage, ItemWork& work,
                                    const RunInputs& inputs) {
    std::optional<std::string> broken = guardedStep(stage.name, [&] { stage.run(work, inputs); });
    // work.failure is not cleared here: once a stage has set it, running a further stage on the
    // same item would return the same reason again.
    return broken ? broken : work.failure;
}

void basicValuesStage(ItemWork& work, const RunInputs& inputs) {
    const DetailPageValues& values = pageValuesOf(work, inputs.kind);
    // Tested before extractBasicValues, so that nothing from a page with incomplete data gets into
    // work.item.
    if (values.dataCutOff) {
        work.failure = std::string(kFailedPageCutOff);
        return;
    }
    extractBasicValues(values, inputs.kind, work.item);
}

void basicValuesDoneStage(ItemWork& work, const RunInputs&) {
    if (work.log) {
        work.log(itemLogLine(ItemStep::BasicValuesDone, work.position));
    }
}

void descriptionFetchStage(ItemWork& work, const RunInputs& inputs) {
    web::FetchPool* const pool = work.fetchPool;
    const DetailPageValues& values = pageValuesOf(work, inputs.kind);
    if (pool == nullptr || values.descriptionAddress.empty()) {
        return;  // the description step fetches it in its turn
    }
    const bool plainHtml = values.descriptionMayBeHtml;
    const bool pictures = storesDescriptionPictures(work, inputs);
    work.description = PendingFetches<FetchedDescription>(
        pool, {values.descriptionAddress},
        [pool, plainHtml, pictures, store = inputs.pictureStore](std::string_view address) {
            FetchedDescription fetched{fetchDescription(address, plainHtml), {}};
            // A stopped item's description came empty or cut short: nothing to fetch for it.
            if (pictures && !web::transferShouldStop()) {
                fetched.pictures = startDescriptionPictureFetches(pool, store, fetched.text);
            }
            return fetched;
        });
}

void descriptionStage(ItemWork& work, const RunInputs& inputs) {
    if (work.log) {
        work.log(itemLogLine(ItemStep::DescriptionStart, work.position));
    }
    // Exactly one address was handed to the pool, so front() is this item's description. Its
    // picture fetches are passed on through work.descriptionPictureFetches, which the other branch
    // leaves as it was.
    if (work.description.started()) {
        const FetchedDescription& fetched = work.description.contents().front();
        work.item.description = fetched.text;
        work.descriptionPictureFetches = fetched.pictures;
    } else {
        const DetailPageValues& values = pageValuesOf(work, inputs.kind);
        work.item.description =
            fetchDescription(values.descriptionAddress, values.descriptionMayBeHtml);
    }
    if (work.log) {
        work.log(itemLogLine(ItemStep::DescriptionDone, work.position));
    }
}

void mobileDescriptionStage(ItemWork& work, const RunInputs& inputs) {
    // Assigned even when makeMobileDescription is off: the flag is passed on to the builder, not
    // tested here.
    work.item.wireless_desc = buildMobileDescription(
        work.descriptionPictures, work.options.makeMobileDescription, inputs.kind);
}

void hiddenSourceLinkStage(ItemWork& work, const RunInputs& inputs) {
    if (inputs.wizard.hiddenSourceLink) {
        // The link is appended, so this has to come after descriptionStage, whose assignment would
        // overwrite it.
        work.item.description +=
            hiddenSourceLink(offerPageAddress(work.item.offerId, inputs.hosts));
    }
}

void titleCleaningStage(ItemWork& work, const RunInputs& inputs) {
    if (!inputs.wizard.removeBrandWords) {
        return;
    }
    // When the item has category properties, the cleaner is obtained from them with the brand
    // words; otherwise cleanTitle works from the brand words alone.
    work.item.title =
        work.categoryProperties
            ? work.categoryProperties->titleCleaner(inputs.brandWords).clean(work.item.title)
            : cleanTitle(work.item.title, inputs.brandWords);
}

}  // namespace quobix
