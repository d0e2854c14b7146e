#pragma once
// One finished item as one row of the package body.

#include <string>
#include <string_view>

#include "package/item_record.h"

namespace quobix {

// Stands for a field's double quote while rows are collected, so that whole-body rewrites
// before the file is written never mistake a field boundary for a quote inside a value.
inline constexpr std::string_view kFieldQuote = "|*|";

// The row of the package kind, CR LF included: kind 5 joins its 49 fields with ",", kind 4
// its 25 fields with TAB. Values go in as they stand; producers have already doubled every
// quote inside a quoted value.
std::string buildRow(const ItemRecord& item, PackageKind kind);

}  // namespace quobix
