/*
 * Lists the stages an item passes through and implements the short ones: basic values,
 * description, mobile description, source link and title cleaning. Stages hand results to each
 * other only through the item's ItemWork, so their order in the list is also their order of
 * dependency. The page is parsed once, on first demand, and later stages share those values. The
 * message functions only build text; the stages pass it to the item's log callback when there is
 * one.
 */
#include "harvest/item_pipeline.h"

#include "harvest/attribute_matching.h"
#include "harvest/category_catalog.h"
#include "harvest/category_mapping.h"
#include "harvest/description.h"
#include "harvest/detail_page.h"
#include "harvest/feature_matching.h"
#include "harvest/mobile_description.h"
#include "harvest/pictures.h"
#include "harvest/sale_properties.h"
#include "harvest/title_cleaner.h"

namespace quobix {
namespace {

std::string itemPosition(std::size_t item, std::size_t total) {
    return std::to_string(item) + "/" + std::to_string(total);
}

}  // namespace

// Both kinds get the same list; nothing is filtered by kind here. The description has to be
// fetched before its pictures are handled, and the mobile description reads the picture list that
// this handling leaves behind. The hidden link has to follow the fetch, which overwrites the
// description.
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

// The reference points into the item's own state and holds until pageValues is reset or assigned
// again.
const DetailPageValues& pageValuesOf(ItemWork& work, PackageKind kind) {
    // Only the first call uses the kind; later calls return the stored values whatever kind they
    // pass, so an item must keep to one kind.
    if (!work.pageValues) {
        work.pageValues = readDetailPage(work.page, kind);
    }
    return *work.pageValues;
}

void basicValuesStage(ItemWork& work, const RunInputs& inputs) {
    extractBasicValues(pageValuesOf(work, inputs.kind), inputs.kind, work.item);
}

void basicValuesDoneStage(ItemWork& work, const RunInputs&) {
    // Calling an empty std::function would throw, so an item without a log callback passes
    // silently.
    if (work.log) {
        work.log(basicValuesDoneMessage(work.workerNumber, work.itemNumber, work.total));
    }
}

void descriptionStage(ItemWork& work, const RunInputs& inputs) {
    if (work.log) {
        work.log(descriptionStartMessage(work.workerNumber, work.itemNumber, work.total));
    }
    const DetailPageValues& values = pageValuesOf(work, inputs.kind);
    // This assigns rather than appends: anything a stage had put into the description earlier
    // would be lost.
    work.item.description =
        fetchDescription(values.descriptionAddress, values.descriptionMayBeHtml);
    if (work.log) {
        work.log(descriptionDoneMessage(work.workerNumber, work.itemNumber, work.total));
    }
}

void mobileDescriptionStage(ItemWork& work, const RunInputs& inputs) {
    // The picture list is passed on even when it is empty, as it is while description pictures are
    // not downloaded.
    work.item.wireless_desc = buildMobileDescription(
        work.descriptionPictures, work.options.makeMobileDescription, inputs.kind);
}

void hiddenSourceLinkStage(ItemWork& work, const RunInputs& inputs) {
    if (inputs.wizard.hiddenSourceLink) {
        // Each run appends another link, so the stage belongs in a pipeline once.
        work.item.description +=
            hiddenSourceLink(offerPageAddress(work.item.offerId, inputs.hosts));
    }
}

void titleCleaningStage(ItemWork& work, const RunInputs& inputs) {
    if (!inputs.wizard.removeBrandWords) {
        return;
    }
    // With the category's Property list at hand, its own cleaner is used together with the run's
    // brand words; without it the brand words alone decide. Either way the cleaned text is
    // complete before it replaces the title.
    work.item.title =
        work.categoryProperties
            ? work.categoryProperties->titleCleaner(inputs.brandWords).clean(work.item.title)
            : cleanTitle(work.item.title, inputs.brandWords);
}

std::string itemTakenMessage(int worker, std::size_t item, std::size_t total,
                             std::string_view name) {
    return "线程：" + std::to_string(worker) + "  开始下载 第：" + itemPosition(item, total) +
           " 个宝贝:" + std::string(name);
}

std::string securityCheckMessage(int worker) {
    return "线程：" + std::to_string(worker) +
           "  请点IE图标打开登陆窗口输入验证码！输入后，关闭窗口，并点继续！";
}

std::string basicValuesMessage(int worker, std::size_t item, std::size_t total) {
    return "线程：" + std::to_string(worker) + "  开始获取 第：" + itemPosition(item, total) +
           " 个宝贝   基本信息！";
}

std::string basicValuesDoneMessage(int worker, std::size_t item, std::size_t total) {
    return "线程：" + std::to_string(worker) + "  获取成功 第：" + itemPosition(item, total) +
           " 个宝贝   基本信息！";
}

std::string itemDoneMessage(int worker, std::size_t item, std::size_t total) {
    return " 线程：" + std::to_string(worker) + " 第：" + itemPosition(item, total) +
           " 个宝贝 下载完成！";
}

std::string detailPageFailedReason(std::string_view transferFailure) {
    return "详情页没有下载成功（" + std::string(transferFailure) + "）";
}

std::string detailPageStatusReason(int status) {
    return "详情页回答错误（HTTP " + std::to_string(status) + "）";
}

// The reason follows the colon unchanged, so an empty one leaves the line ending in "：".
std::string itemFailedMessage(int worker, std::size_t item, std::size_t total,
                              std::string_view reason) {
    return " 线程：" + std::to_string(worker) + " 第：" + itemPosition(item, total) +
           " 个宝贝 没有成功：" + std::string(reason);
}

std::string descriptionStartMessage(int worker, std::size_t item, std::size_t total) {
    return "线程：" + std::to_string(worker) + "  开始获取 第：" + itemPosition(item, total) +
           "  个宝贝   描述信息！";
}

std::string descriptionDoneMessage(int worker, std::size_t item, std::size_t total) {
    return "线程：" + std::to_string(worker) + "  成功获取 第：" + itemPosition(item, total) +
           "  个宝贝   描述信息！";
}

}  // namespace quobix
