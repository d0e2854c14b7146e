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

namespace quobix {

ItemPipeline standardPipeline() {
    return {
        {"basic values", basicValuesStage},
        {"picture fetches", fetchPicturesStage},
        {"category", categoryStage},               // Taobao Assistant kind
        {"sku list and price", skuListStage},      // Taobao Assistant kind
        {"colour pictures", colourPicturesStage},  // Taobao Assistant kind
        {"attribute matching", attributeMatchingStage},
        {"1688 features", featureMatchingStage},  // 商机助理 kind: the form and the feature list
        {"sku array and pictures", skuArrayStage},  // 商机助理 kind, after the feature list
        {"basic values done", basicValuesDoneStage},
        {"description", descriptionStage},
        {"description pictures", descriptionPicturesStage},
        {"mobile description", mobileDescriptionStage},
        {"hidden source link", hiddenSourceLinkStage},
        {"main pictures", mainPicturesStage},
        {"title cleaning", titleCleaningStage},
    };
}

void basicValuesStage(ItemWork& work, const RunInputs& inputs) {
    extractBasicValues(pageValuesOf(work, inputs.kind), inputs.kind, work.item);
}

void basicValuesDoneStage(ItemWork& work, const RunInputs&) {
    if (work.log) {
        work.log(itemLogLine(ItemStep::BasicValuesDone, work.position));
    }
}

void descriptionStage(ItemWork& work, const RunInputs& inputs) {
    if (work.log) {
        work.log(itemLogLine(ItemStep::DescriptionStart, work.position));
    }
    const DetailPageValues& values = pageValuesOf(work, inputs.kind);
    work.item.description =
        fetchDescription(values.descriptionAddress, values.descriptionMayBeHtml);
    if (work.log) {
        work.log(itemLogLine(ItemStep::DescriptionDone, work.position));
    }
}

void mobileDescriptionStage(ItemWork& work, const RunInputs& inputs) {
    work.item.wireless_desc = buildMobileDescription(
        work.descriptionPictures, work.options.makeMobileDescription, inputs.kind);
}

void hiddenSourceLinkStage(ItemWork& work, const RunInputs& inputs) {
    if (inputs.wizard.hiddenSourceLink) {
        work.item.description +=
            hiddenSourceLink(offerPageAddress(work.item.offerId, inputs.hosts));
    }
}

void titleCleaningStage(ItemWork& work, const RunInputs& inputs) {
    if (!inputs.wizard.removeBrandWords) {
        return;
    }
    work.item.title =
        work.categoryProperties
            ? work.categoryProperties->titleCleaner(inputs.brandWords).clean(work.item.title)
            : cleanTitle(work.item.title, inputs.brandWords);
}

}  // namespace quobix
