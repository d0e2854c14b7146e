#pragma once
// The Category table: 1688 category ids with their names, from which the category search
// takes its keywords. The program carries one compiled in (data/categories.txt); a seller
// who has a fuller table puts it in the options folder as categories.txt, in the same
// format, and it replaces the built-in one from the next run on.
//
// Format: GBK text, one "id,name" line per category, lines separated by CR LF. An id may
// stand on several lines; its first line counts.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quobix {

inline constexpr const char* kCategoryTableFileName = "categories.txt";
// Far beyond a full table (a quarter of a megabyte); a larger file is not a table.
inline constexpr std::size_t kMaxCategoryTableBytes = 16u << 20;

class CategoryTable {
public:
    CategoryTable() = default;
    // Reads a table in the format above (GBK bytes). A line without a comma names nothing.
    static CategoryTable fromGbk(std::string_view gbkText);

    // The name on the first line of `id`; "" when the id is empty or not in the table.
    std::string nameOf(std::string_view id) const;
    std::size_t size() const { return m_names.size(); }

private:
    std::unordered_map<std::string, std::string> m_names;  // UTF-8 names by id
};

// The table compiled into the program, as GBK bytes.
std::string_view builtInCategoryTable();

// The seller's table (categories.txt in the options folder) when that file can be read and
// is not larger than kMaxCategoryTableBytes, else the built-in one.
CategoryTable loadCategoryTable(const std::filesystem::path& optionsDir);

}  // namespace quobix
