#pragma once
// One finished item as one row of the package, and the same row as the run journal keeps it.

#include <optional>
#include <string>
#include <string_view>

#include "package/item_record.h"

namespace quobix {

// The row of the package file, CR LF included: kind 5 joins its 49 fields with ",", kind 4
// its 25 fields with TAB. The record's values are plain text: a quoted field is enclosed in
// double quotes with every double quote inside it doubled; an unquoted field goes in as it
// stands (its producers keep separators out of it).
std::string packageRow(const ItemRecord& item, PackageKind kind);

// Stands for a field's double quote in a stored row, the form in which the run journal keeps
// a finished item (and in which journals of earlier versions hold theirs).
inline constexpr std::string_view kFieldQuote = "|*|";

// The row as the run journal stores it: packageRow with every field quote written as
// kFieldQuote; a double quote inside a field is doubled all the same.
std::string storedRow(const ItemRecord& item, PackageKind kind);

// The record a stored row was made from: the values of every column the record fills.
// std::nullopt for a text that storedRow does not write for `kind` (another number of fields,
// a quoted field not enclosed in kFieldQuote or holding a lone double quote, a fixed column
// with another value, no CR LF at its end).
std::optional<ItemRecord> recordOfStoredRow(std::string_view row, PackageKind kind);

}  // namespace quobix
