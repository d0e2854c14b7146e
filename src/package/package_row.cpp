#include "package/package_row.h"

#include "package/package_columns.h"

namespace quobix {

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
            row += kFieldQuote;
        }
        row += column.valueOf(item);
        if (column.quoted) {
            row += kFieldQuote;
        }
    }
    row += "\r\n";
    return row;
}

}  // namespace quobix
