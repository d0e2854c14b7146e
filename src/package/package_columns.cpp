/*
 * Holds two constant tables that tie the columns of each package kind to the ItemRecord fields
 * that feed them. The accessors hand out spans over these tables without copying, and
 * packageColumns picks one by kind. Some fields, such as title, picture and description, feed both
 * tables under different column names, so a change to what such a field holds reaches both kinds.
 */
#include "package/package_columns.h"

#include <array>

namespace quobix {
namespace {

using R = ItemRecord;

// A row gives the column's name, its Chinese label and a flag, then where the value comes from: a
// pointer to an ItemRecord member, or nullptr followed by a fixed text. Rows that stop after the
// flag, such as seller_cids, name neither. The array size must follow the number of rows: one row
// too many does not compile, but one too few compiles and leaves an empty entry at the end.
constexpr std::array<PackageColumn, 49> kTaobaoColumns{{
    {"title", "宝贝名称", true, &R::title},
    {"cid", "宝贝类目", false, &R::cid},
    {"seller_cids", "店铺类目", true},
    {"stuff_status", "新旧程度", false, nullptr, "1"},
    {"location_state", "省", true, &R::location_state},
    {"location_city", "城市", true, &R::location_city},
    {"item_type", "出售方式", false, nullptr, "1"},
    {"price", "宝贝价格", false, &R::price},
    {"auction_increment", "加价幅度", false, nullptr, "0"},
    {"num", "宝贝数量", false, &R::num},
    {"valid_thru", "有效期", false},
    {"freight_payer", "运费承担", false},
    {"post_fee", "平邮", false},
    {"ems_fee", "EMS", false},
    {"express_fee", "快递", false},
    {"has_invoice", "发票", false, nullptr, "0"},
    {"has_warranty", "保修", false},
    {"approve_status", "放入仓库", false, nullptr, "1"},
    {"has_showcase", "橱窗推荐", false, nullptr, "0"},
    {"list_time", "开始时间", true},
    {"description", "宝贝描述", true, &R::description},
    {"cateProps", "宝贝属性", true, &R::cateProps},
    {"postage_id", "邮费模版ID", false, nullptr, "0"},
    {"has_discount", "会员打折", false, nullptr, "0"},
    {"modified", "修改时间", true},
    {"upload_fail_msg", "上传状态", false},
    {"picture_status", "图片状态", false},
    {"auction_point", "返点比例", false, nullptr, "0"},
    {"picture", "新图片", true, &R::picture},
    {"video", "视频", true},
    {"skuProps", "销售属性组合", true, &R::skuList},
    {"inputPids", "用户输入ID串", true, &R::inputPids},
    {"inputValues", "用户输入名-值对", true, &R::inputValues},
    {"outer_id", "商家编码", true},
    {"propAlias", "销售属性别名", true, &R::propAlias},
    {"auto_fill", "代充类型", false, nullptr, "0"},
    {"num_id", "数字ID", false, &R::num_id},
    {"local_cid", "本地ID", false, nullptr, "0"},
    {"navigation_type", "宝贝分类", false, nullptr, "2"},
    {"user_name", "账户名称", false},
    {"syncStatus", "宝贝状态", false, nullptr, "1"},
    {"is_lighting_consigment", "闪电发货", false, nullptr, "0"},
    {"is_xinpin", "新品", false, nullptr, "0"},
    {"foodparame", "食品专项", false, &R::foodparame},
    {"features", "尺码库", true},
    {"item_size", "物流体积", false},
    {"item_weight", "物流重量", false, &R::item_weight},
    {"wireless_desc", "无线详情", true, &R::wireless_desc},
    {"input_custom_cpv", "自定义属性值", true, &R::input_custom_cpv},
}};

// Same row layout and size rule as the table above. The num field feeds both amount and
// amountOnSale, so a num of 20 appears in both columns. The offerId column carries the fixed text
// 0 and does not read ItemRecord::offerId.
constexpr std::array<PackageColumn, 25> kAlibabaColumns{{
    {"offerId", "产品ID", false, nullptr, "0"},
    {"subject", "标题", true, &R::title},
    {"postCategryId", "类目", false, &R::sourceCatId},
    {"imageList", "产品图片", true, &R::picture},
    {"sendGoodsAddressId", "发货地址", false},
    {"freightTemplateId", "运费设置", false},
    {"termOfferProcess", "有效期", false, &R::termOfferProcess},
    {"details", "产品详情", true, &R::description},
    {"details(sub)", "产品详情（sub）", true},
    {"productFeatureList", "产品属性", true, &R::productFeatureList},
    {"customizedFeatureList", "自定义类目属性", false, nullptr, "0"},
    {"skuArray", "SKU属性", true, &R::skuArray},
    {"skuPics", "SKU图片", true, &R::skuPics},
    {"productUnitWeight", "单位重量", false, &R::item_weight},
    {"amount", "供货总量", false, &R::num},
    {"amountOnSale", "可售数量", false, &R::num},
    {"priceRanges", "价格区间", false, &R::priceRanges},
    {"unitPrice", "单价", false, nullptr, "0"},
    {"isSupportOnlineTrade", "是否支持网上交易", false, nullptr, "1"},
    {"isSupportMix", "是否支持混批", false, nullptr, "0"},
    {"isSkuOffer", "是否SKU信息", false, nullptr, "1"},
    {"isSkuTradeSupported", "是否规格报价", false, &R::isSkuTradeSupported},
    {"isProcessingOffer", "是否加工定制", false, nullptr, "0"},
    {"isPicAuthOffer", "是否图片授权", false, nullptr, "0"},
    {"isPriceAuthOffer", "是否价格授权", false, nullptr, "0"},
}};

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run.
std::span<const PackageColumn> taobaoColumns() {
    return kTaobaoColumns;
}

std::span<const PackageColumn> alibabaColumns() {
    return kAlibabaColumns;
}

// Any kind other than Alibaba gets the Taobao table, so a newly added kind would fall there
// without a compile error.
std::span<const PackageColumn> packageColumns(PackageKind kind) {
    return kind == PackageKind::Alibaba ? alibabaColumns() : taobaoColumns();
}

}  // namespace quobix
