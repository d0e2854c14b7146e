#include "package/package_row.h"

#include <algorithm>
#include <span>
#include <vector>

#include "package/package_columns.h"

namespace quobix {
namespace {

constexpr std::string_view kRowEnd = "\r\n";
constexpr std::string_view kQuote = "\"";

char separatorOf(PackageKind kind) {
    return kind == PackageKind::Alibaba ? '\t' : ',';
}

void appendQuotedField(std::string& row, std::string_view value, std::string_view fieldQuote) {
    row += fieldQuote;
    for (const char c : value) {
        if (c == '"') {
            row += "\"\"";
        } else {
            row += c;
        }
    }
    row += fieldQuote;
}

std::string rowWith(const ItemRecord& item, PackageKind kind, std::string_view fieldQuote) {
    const char separator = separatorOf(kind);
    std::string row;
    bool first = true;
    for (const PackageColumn& column : packageColumns(kind)) {
        if (!first) {
            row += separator;
        }
        first = false;
        if (column.quoted) {
            appendQuotedField(row, column.valueOf(item), fieldQuote);
        } else {
            row += column.valueOf(item);
        }
    }
    row += kRowEnd;
    return row;
}

// The value of a quoted field with its doubled quotes read as one; std::nullopt for a lone
// quote, which no writer of the row leaves.
std::optional<std::string> undoubled(std::string_view text) {
    std::string value;
    value.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            if (i + 1 == text.size() || text[i + 1] != '"') {
                return std::nullopt;
            }
            ++i;
        }
        value += text[i];
    }
    return value;
}

}  // namespace

std::string packageRow(const ItemRecord& item, PackageKind kind) {
    return rowWith(item, kind, kQuote);
}

std::string storedRow(const ItemRecord& item, PackageKind kind) {
    return rowWith(item, kind, kFieldQuote);
}

std::optional<ItemRecord> recordOfStoredRow(std::string_view row, PackageKind kind) {
    if (!row.ends_with(kRowEnd)) {
        return std::nullopt;
    }
    row.remove_suffix(kRowEnd.size());
    const std::string separator(1, separatorOf(kind));
    const std::span<const PackageColumn> columns = packageColumns(kind);
    ItemRecord item;
    std::vector<std::string ItemRecord::*> filled;  // the fields an earlier column set
    for (std::size_t index = 0; index < columns.size(); ++index) {
        const PackageColumn& column = columns[index];
        const bool last = index + 1 == columns.size();
        std::string value;
        if (column.quoted) {
            if (!row.starts_with(kFieldQuote)) {
                return std::nullopt;
            }
            row.remove_prefix(kFieldQuote.size());
            const std::string close = std::string(kFieldQuote) + (last ? "" : separator);
            const std::size_t end =
                last ? (row.ends_with(kFieldQuote) ? row.size() - kFieldQuote.size()
                                                   : std::string_view::npos)
                     : row.find(close);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            std::optional<std::string> read = undoubled(row.substr(0, end));
            if (!read) {
                return std::nullopt;
            }
            value = std::move(*read);
            row.remove_prefix(end + close.size());
        } else {
            const std::size_t end = last ? row.size() : row.find(separator);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            value = std::string(row.substr(0, end));
            row.remove_prefix(last ? end : end + separator.size());
        }
        if (column.field == nullptr) {
            if (value != column.fixed) {
                return std::nullopt;
            }
            continue;
        }
        std::string& field = item.*column.field;
        if (std::find(filled.begin(), filled.end(), column.field) != filled.end()) {
            if (field != value) {
                return std::nullopt;  // two columns of one value that disagree
            }
            continue;
        }
        filled.push_back(column.field);
        field = std::move(value);
    }
    if (!row.empty()) {
        return std::nullopt;
    }
    return item;
}

}  // namespace quobix
