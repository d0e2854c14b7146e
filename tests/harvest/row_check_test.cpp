/*
 * Checks which required values a row is reported to lack and how the log line words it. Each case
 * damages a complete row in one way, and the names of the missing values are compared as one
 * joined string, so their order counts too.
 */
#include "harvest/item/row_check.h"

#include <gtest/gtest.h>

namespace quobix {
namespace {

// Nothing is missing here for either package kind. The price ranges hold two tiers: 35.5 from 1
// and 33 from 10.
ItemRecord completeRow() {
    ItemRecord item;
    item.offerId = "123";
    item.title = "纯棉卫衣";
    item.price = "35.50";
    item.picture = "0a1b:1:0:|;";
    item.num = "120";
    item.cid = "50000671";
    item.priceRanges = "1:35.5`10:33";
    return item;
}

TEST(RowCheck, NamesWhatARowLacksInItsOrder) {
    // For the Alibaba kind the price is judged by priceRanges: those rows keep price "35.50" and
    // still lack 价格. A zero counts as missing, also when written "0.00".
    const struct {
        const char* name;
        PackageKind kind;
        void (*change)(ItemRecord&);
        const char* missing;
    } cases[] = {
        {"complete", PackageKind::Taobao, [](ItemRecord&) {}, ""},
        {"no price, no pictures", PackageKind::Taobao,
         [](ItemRecord& i) {
             i.price.clear();
             i.picture.clear();
         },
         "价格、主图"},
        {"a price of 0", PackageKind::Taobao, [](ItemRecord& i) { i.price = "0.00"; }, "价格"},
        {"no stock", PackageKind::Taobao, [](ItemRecord& i) { i.num = "0"; }, "库存"},
        {"no category", PackageKind::Taobao, [](ItemRecord& i) { i.cid.clear(); }, "类目"},
        {"商机助理 needs no Taobao category", PackageKind::Alibaba,
         [](ItemRecord& i) { i.cid.clear(); }, ""},
        {"商机助理 tiers without a price", PackageKind::Alibaba,
         [](ItemRecord& i) { i.priceRanges = ":"; }, "价格"},
        {"商机助理 tiers of 0", PackageKind::Alibaba,
         [](ItemRecord& i) { i.priceRanges = "1:0`10:0.00"; }, "价格"},
        {"everything", PackageKind::Taobao, [](ItemRecord& i) { i = ItemRecord{}; },
         "标题、价格、主图、库存、类目"},
    };
    for (const auto& c : cases) {
        // A new row per case keeps one change from leaking into the next.
        ItemRecord item = completeRow();
        c.change(item);
        EXPECT_EQ(rowValueNames(missingRowValues(item, c.kind)), c.missing) << c.name;
    }
}

TEST(RowCheck, TheLogLineNamesTheOfferAndWhatItLacks) {
    EXPECT_EQ(incompleteItemMessage({2, 3, 10}, "123", {RowValue::Price, RowValue::MainPicture}),
              " 线程：2 第：3/10 个宝贝 123 不完整，缺少：价格、主图");
}

}  // namespace
}  // namespace quobix
