#pragma once
// One finished item as one row of the package body.

#include <string>
#include <string_view>

#include "package/item_record.h"

namespace quobix {

// Stands for a field's double quote while rows are collected, so that whole-body rewrites
// before the file is written never mistake a field boundary for a quote inside a value.
inline constexpr std::string_view kFieldQuote = "|*|";

// A double quote inside a quoted field, as the body carries it: written twice, which a CSV
// reader reads back as one.
inline constexpr std::string_view kQuoteInField = "\"\"";

// The row of the package kind, CR LF included: kind 5 joins its 49 fields with ",", kind 4
// its 25 fields with TAB. The record's values are plain text: a quoted field is enclosed in
// kFieldQuote with every double quote inside it doubled; an unquoted field goes in as it
// stands (its producers keep separators out of it).
std::string buildRow(const ItemRecord& item, PackageKind kind);

}  // namespace quobix
