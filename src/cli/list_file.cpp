#include "cli/list_file.h"

#include <ostream>
#include <string>

#include "base/atomic_file.h"
#include "collect/item_list_file.h"
#include "text/strings.h"

namespace quobix::cli {

std::optional<std::vector<ItemRow>> readListFile(const std::filesystem::path& file,
                                                 std::ostream& err, EmptyList empty) {
    std::string bytes;
    if (!readFileContents(file, bytes)) {
        err << "Cannot read the list file " << file.string()
            << " (missing, a folder, or not readable).\n";
        return std::nullopt;
    }
    // Line by line, so that the message can name the first line that is not a row.
    std::vector<ItemRow> rows;
    std::size_t lineNumber = 0;
    for (const std::string& line : split(bytes, "\n")) {
        ++lineNumber;
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;  // blank lines are no rows, but no damage either
        }
        ParsedItemList parsed = parseItemListFile(line);
        if (parsed.rows.size() != 1) {
            err << "The list file " << file.string() << " is not an item list: line " << lineNumber
                << " is not \"name||ID||price||address\".\n";
            return std::nullopt;
        }
        rows.push_back(std::move(parsed.rows.front()));
    }
    if (rows.empty() && empty == EmptyList::Refused) {
        err << "The list file " << file.string() << " holds no rows.\n";
        return std::nullopt;
    }
    return rows;
}

}  // namespace quobix::cli
