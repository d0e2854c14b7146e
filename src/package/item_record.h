#pragma once
// The values the pipeline collects for one item. Field names follow the package columns
// they feed. Every value is plain text: a double quote is one double quote, and the package
// row writer (package_row.h) quotes the fields its format quotes.

#include <string>

#include "shell/package_kind.h"

namespace quobix {

struct ItemRecord {
    std::string offerId;      // the 1688 offer id (Item list column "ID")
    std::string sourceCatId;  // the 1688 category id
    std::string attributeList;

    // Taobao Assistant columns.
    std::string title;
    std::string cid;
    std::string location_state;
    std::string location_city;
    std::string price;
    std::string num;
    std::string description;
    std::string cateProps;
    // The picture list of both kinds: the "picture" column here, "imageList" in the 商机助理 row.
    std::string picture;
    // The SKU list: the skuProps column once property matching has named its values.
    std::string skuList;
    std::string inputPids;
    std::string inputValues;
    std::string propAlias;
    std::string num_id;
    std::string foodparame;
    std::string item_weight;
    std::string wireless_desc;
    std::string input_custom_cpv;

    // 商机助理 columns.
    std::string productFeatureList;
    std::string skuArray;
    std::string skuPics;
    std::string priceRanges;
    std::string isSkuTradeSupported;
    std::string termOfferProcess;
};

}  // namespace quobix
