/*
 * Builds the lookup from category id to name, either from a file in the options folder or from the
 * compiled-in text. Both go through fromGbk, which converts to UTF-8 once, so nameOf hands out
 * UTF-8 without further conversion.
 */
#include "harvest/taobao/category_table.h"

#include <system_error>

#include "base/atomic_file.h"
#include "text/encoding.h"
#include "text/strings.h"

namespace quobix {

CategoryTable CategoryTable::fromGbk(std::string_view gbkText) {
    CategoryTable table;
    for (const std::string& line : split(gbkToUtf8(gbkText), "\r\n")) {
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos) {
            continue;
        }
        // Only the first comma separates, so "12,a,b" gives id "12" and name "a,b". try_emplace
        // leaves an existing entry alone, which makes the first line of a repeated id count.
        table.m_names.try_emplace(line.substr(0, comma), line.substr(comma + 1));
    }
    return table;
}

std::string CategoryTable::nameOf(std::string_view id) const {
    // A line that starts with a comma is stored under the empty id; this check keeps its name from
    // being returned.
    if (id.empty()) {
        return {};
    }
    const auto found = m_names.find(std::string(id));
    return found == m_names.end() ? std::string() : found->second;
}

CategoryTable loadCategoryTable(const std::filesystem::path& optionsDir) {
    if (!optionsDir.empty()) {
        const std::filesystem::path file = optionsDir / kCategoryTableFileName;
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        // The size is checked before reading, so an oversized file is never loaded into memory.
        if (!error && size <= kMaxCategoryTableBytes) {
            if (const Result<std::string> bytes = readFileContents(file)) {
                return CategoryTable::fromGbk(*bytes);
            }
        }
    }
    return CategoryTable::fromGbk(builtInCategoryTable());
}

}  // namespace quobix
