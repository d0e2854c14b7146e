#include "collect/item_list_file.h"

#include "base/atomic_file.h"
#include "text/encoding.h"
#include "text/strings.h"

namespace quobix {
namespace {

constexpr std::string_view kFieldSeparator = "||";

ItemListFileResult failure(std::string text) {
    ItemListFileResult result;
    result.message.text = std::move(text);
    result.message.isError = true;
    return result;
}

}  // namespace

std::string itemListFileText(const std::vector<ItemRow>& rows) {
    std::string text;
    for (const ItemRow& row : rows) {
        text += row.name;
        text += kFieldSeparator;
        text += row.id;
        text += kFieldSeparator;
        text += row.price;
        text += kFieldSeparator;
        text += row.address;
        text += "\r\n";
    }
    return trim(text);
}

ParsedItemList parseItemListFile(std::string_view gbkBytes) {
    ParsedItemList parsed;
    // Decoding first and splitting afterwards keeps a double-byte character whose second
    // byte is "|" (0x7C) from being taken for a separator.
    const std::string text = gbkToUtf8(gbkBytes);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool lastLine = end == std::string::npos;
        if (lastLine) {
            end = text.size();
        }
        std::string_view line(text.data() + start, end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const std::vector<std::string> fields = split(line, kFieldSeparator);
        if (fields.size() == 4) {
            parsed.rows.push_back(ItemRow{fields[0], fields[2], fields[3], fields[1]});
        } else {
            ++parsed.skippedLines;
        }
        start = end + 1;
    }
    return parsed;
}

ItemListFileResult exportItemList(const ItemList& list, const std::filesystem::path& file) {
    const std::vector<ItemRow> rows = list.rows();
    if (rows.empty()) {
        ItemListFileResult nothing;
        nothing.message.text.clear();
        return nothing;
    }
    std::string reason;
    if (!replaceFileContents(file, utf8ToGbk(itemListFileText(rows)), &reason)) {
        return failure("宝贝列表没有导出：无法写入文件 " + file.string() + "（" + reason + "）");
    }
    ItemListFileResult result;
    result.ok = true;
    result.rows = rows.size();
    result.message.text = kMessageExported;
    return result;
}

ItemListFileResult importItemList(ItemList& list, const std::filesystem::path& file) {
    if (list.isLocked()) {
        return failure("正在生成数据包，宝贝列表暂时不能导入！");
    }
    std::string bytes;
    if (!readFileContents(file, bytes)) {
        return failure("宝贝列表没有导入：无法读取文件 " + file.string());
    }
    ParsedItemList parsed = parseItemListFile(bytes);
    const std::size_t count = parsed.rows.size();
    if (!list.replaceAll(std::move(parsed.rows))) {
        return failure("正在生成数据包，宝贝列表暂时不能导入！");
    }
    ItemListFileResult result;
    result.ok = true;
    result.rows = count;
    result.skippedLines = parsed.skippedLines;
    result.message.text = kMessageImported;
    result.message.title = kMessageImportedTitle;
    return result;
}

}  // namespace quobix
