/*
 * Joins an item's column values into one body row, leaving placeholders as field boundaries for
 * renderPackage to turn into quotes.
 */
#include "package/package_row.h"

#include "package/package_columns.h"

namespace quobix {
namespace {

// The value 5" wide becomes |*|5"" wide|*|, and an empty value |*||*|.
void appendQuotedField(std::string& row, std::string_view value) {
    row += kFieldQuote;
    for (const char c : value) {
        if (c == '"') {
            row += kQuoteInField;
        } else {
            row += c;
        }
    }
    row += kFieldQuote;
}

}  // namespace

// Columns with empty values still get their separator, so later fields keep their positions under
// the header.
std::string buildRow(const ItemRecord& item, PackageKind kind) {
    const char separator = kind == PackageKind::Alibaba ? '\t' : ',';
    std::string row;
    bool first = true;
    for (const PackageColumn& column : packageColumns(kind)) {
        if (!first) {
            row += separator;
        }
        first = false;
        if (column.quoted) {
            appendQuotedField(row, column.valueOf(item));
        } else {
            row += column.valueOf(item);
        }
    }
    row += "\r\n";
    return row;
}

}  // namespace quobix
