#pragma once
// The column tables of both package kinds: header key, header title, whether the field is
// quoted, and where its value comes from. Rows and headers are both built from these, so a
// column can never be in one and missing from the other.

#include <span>
#include <string>
#include <string_view>

#include "package/item_record.h"

namespace quobix {

struct PackageColumn {
    std::string_view key;
    std::string_view title;
    bool quoted = false;
    // The record field that fills the column, or nullptr for a fixed value.
    std::string ItemRecord::*field = nullptr;
    std::string_view fixed = {};

    std::string_view valueOf(const ItemRecord& item) const {
        return field != nullptr ? std::string_view(item.*field) : fixed;
    }
};

// 49 columns of the Taobao Assistant 5.x package.
std::span<const PackageColumn> taobaoColumns();

// 25 columns of the 商机助理 package.
std::span<const PackageColumn> alibabaColumns();

std::span<const PackageColumn> packageColumns(PackageKind kind);

}  // namespace quobix
