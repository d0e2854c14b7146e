#include "collect/item_list_file.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <tuple>

#include "base/atomic_file.h"
#include "base/path_text.h"
#include "base/regular_file.h"
#include "text/encoding.h"
#include "text/strings.h"
#include "text/utf8.h"

namespace quobix {
namespace {

constexpr std::string_view kFieldSeparator = "||";
constexpr std::size_t kFieldCount = 4;

// Every field between separators, the last one even when empty.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    // The fields are views into the caller's text, which must outlive them. Separators are matched
    // from the left, so "a|||b" gives "a" and "|b", and an empty line gives one empty field.
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t at = line.find(kFieldSeparator);
        // When no separator is left, `at` is npos and substr takes the whole rest, so the last
        // field is stored before the loop ends.
        fields.push_back(line.substr(0, at));
        if (at == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(at + kFieldSeparator.size());
    }
}

std::string lineOf(const ItemRow& row) {
    std::string line = row.name;
    for (const std::string* field : {&row.id, &row.price, &row.address}) {
        line += kFieldSeparator;
        line += *field;
    }
    return line;
}

// A field that can stand between separators: no "|" to make or move one, no line break.
std::string mendedField(std::string_view field) {
    // Even a single "|" is replaced, because at the edge of a field it would join the separator:
    // "1|" before "||" reads back as "1", and the next field gains a "|".
    std::string mended = replaceAll(field, "|", "｜");
    std::replace_if(
        mended.begin(), mended.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return mended;
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Splits off the lines of `buffer` that are complete; `atEnd` takes the rest as the last.
class LineReader {
public:
    LineReader(ItemListFileRead& read, std::size_t maxRows) : m_read(read), m_maxRows(maxRows) {}

    // False once the file holds more rows than allowed.
    bool take(std::string& buffer, bool atEnd) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = buffer.find('\n', start);
            if (end == std::string::npos) {
                break;
            }
            if (!add(buffer.substr(start, end + 1 - start))) {
                return false;
            }
            start = end + 1;
        }
        // What follows the last LF stays at the front of the buffer, so a later call can complete
        // that line.
        buffer.erase(0, start);
        // A buffer that ended in LF is empty by now, so its final line end does not count as one
        // more blank line.
        if (atEnd && !buffer.empty()) {
            const bool ok = add(std::move(buffer));
            buffer.clear();
            return ok;
        }
        return true;
    }

private:
    bool add(std::string bytes) {
        ItemListFileLine line;
        // `text` looks into `bytes`, so all use of it has to come before `bytes` is moved into the
        // line below.
        std::string_view text = bytes;
        if (text.ends_with('\n')) {
            text.remove_suffix(1);
        }
        line.row = parseItemListLine(text);
        ++m_lineNumber;
        if (line.row) {
            // Counted before the comparison: with a limit of 2 the third row makes `rows` 3 and
            // stops the reading, and that row is not stored.
            if (++m_read.rows > m_maxRows) {
                return false;
            }
        } else {
            ++m_read.skippedLines;
            // Blank lines count as skipped but are not reported as bad. Line numbers include rows
            // and blanks, so a row, a blank line and then "abc" give 3.
            if (m_read.firstBadLine == 0 && !isBlank(text)) {
                m_read.firstBadLine = m_lineNumber;
            }
        }
        line.bytes = std::move(bytes);
        m_read.lines.push_back(std::move(line));
        return true;
    }

    ItemListFileRead& m_read;
    std::size_t m_maxRows;
    std::size_t m_lineNumber = 0;
};

using RowKey = std::tuple<std::string, std::string, std::string, std::string>;

// All four fields go into the key, so rows that differ only in price stay apart; the tuple
// supplies the ordering std::map needs.
RowKey keyOf(const ItemRow& row) {
    return {row.name, row.id, row.price, row.address};
}

}  // namespace

std::optional<ItemRow> parseItemListLine(std::string_view gbkLine) {
    if (gbkLine.ends_with('\r')) {
        gbkLine.remove_suffix(1);
    }
    // Decoding first and splitting afterwards keeps a double-byte character whose second
    // byte is "|" (0x7C) from being taken for a separator.
    const std::string text = gbkToUtf8(gbkLine);
    const std::vector<std::string_view> fields = fieldsOf(text);
    // The count must match exactly, but the fields may be empty: "||||||" is a row of four empty
    // fields, while a blank line has one field and is none.
    if (fields.size() != kFieldCount) {
        return std::nullopt;
    }
    // ItemRow lists its members as name, price, address, ID, unlike the line: "a||7||2.5||x" gives
    // ID "7", price "2.5" and address "x".
    return ItemRow{std::string(fields[0]), std::string(fields[2]), std::string(fields[3]),
                   std::string(fields[1])};
}

std::string itemListLine(const ItemRow& row) {
    std::string line = utf8ToGb18030(lineOf(row));
    // Read back as the reader meets it, with the CR of its line end: a last field that ends
    // in a CR of its own keeps it.
    if (line.find('\n') == std::string::npos && parseItemListLine(line + '\r') == row) {
        return line;
    }
    return utf8ToGb18030(lineOf(ItemRow{mendedField(row.name), mendedField(row.price),
                                        mendedField(row.address), mendedField(row.id)}));
}

std::string itemListFileBytes(const std::vector<ItemRow>& rows) {
    std::string bytes;
    for (const ItemRow& row : rows) {
        bytes += itemListLine(row);
        bytes += "\r\n";
    }
    return bytes;
}

ParsedItemList parseItemListFile(std::string_view gbkBytes) {
    ParsedItemList parsed;
    std::size_t start = 0;
    // A final LF leaves `start` at the size and ends the loop, so it adds no skipped line. An
    // unended last line puts `start` one past the size, which ends it too.
    while (start < gbkBytes.size()) {
        std::size_t end = gbkBytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = gbkBytes.size();
        }
        if (std::optional<ItemRow> row = parseItemListLine(gbkBytes.substr(start, end - start))) {
            parsed.rows.push_back(std::move(*row));
        } else {
            ++parsed.skippedLines;
        }
        start = end + 1;
    }
    return parsed;
}

std::vector<ItemRow> ItemListFileRead::itemRows() const {
    std::vector<ItemRow> rowsRead;
    rowsRead.reserve(rows);
    for (const ItemListFileLine& line : lines) {
        if (line.row) {
            rowsRead.push_back(*line.row);
        }
    }
    return rowsRead;
}

Result<ItemListFileRead> readItemListFile(const std::filesystem::path& file, std::size_t maxRows,
                                          std::uintmax_t maxBytes) {
    // Never a pipe or a device: reading one could wait for ever.
    Result<RegularFile> opened = RegularFile::open(file);
    if (!opened) {
        return opened.failure();
    }
    Result<std::string> bytes = opened->readAll(maxBytes);
    if (!bytes) {
        return bytes.failure();
    }
    ItemListFileRead read;
    read.byteCount = bytes->size();
    LineReader lines(read, maxRows);
    if (!lines.take(*bytes, true)) {
        return Failure{FailureKind::OverLimit,
                       utf8Of(file) + " 超过 " + std::to_string(maxRows) + " 行"};
    }
    return read;
}

std::optional<Failure> listFolderRefusal(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) {
        return std::nullopt;
    }
    const bool there = std::filesystem::exists(folder, ec);
    return Failure{FailureKind::Missing, "列表文件 " + utf8Of(file) + " 所在的文件夹 " +
                                             utf8Of(folder) + (there ? " 不是文件夹" : " 不存在") +
                                             "；程序不会新建它，请先建好文件夹或换一个路径"};
}

std::vector<ItemRow> takenItemRows(const std::vector<ItemRow>& before,
                                   const std::vector<ItemRow>& rowsLeft) {
    // Counts rather than a set, so that duplicates are matched one for one: with A, A, B before
    // and one A left, the second A and B are taken.
    std::map<RowKey, std::size_t> left;
    for (const ItemRow& row : rowsLeft) {
        ++left[keyOf(row)];
    }
    std::vector<ItemRow> taken;
    for (const ItemRow& row : before) {
        if (row.id.empty()) {
            continue;  // a run drops the rows without an ID without harvesting them
        }
        const auto found = left.find(keyOf(row));
        if (found != left.end() && found->second > 0) {
            --found->second;
        } else {
            taken.push_back(row);
        }
    }
    return taken;
}

std::string itemListFileWithout(const ItemListFileRead& read,
                                const std::vector<ItemRow>& rowsTaken) {
    std::map<RowKey, std::size_t> taken;
    for (const ItemRow& row : rowsTaken) {
        ++taken[keyOf(row)];
    }
    std::string bytes;
    for (const ItemListFileLine& line : read.lines) {
        if (line.row) {
            const auto found = taken.find(keyOf(*line.row));
            if (found != taken.end() && found->second > 0) {
                // Each taken row uses up one line, so a further equal line stays in the file. A
                // taken row that the file no longer holds has no effect.
                --found->second;
                continue;
            }
        }
        if (!bytes.empty() && !bytes.ends_with('\n')) {
            bytes += "\r\n";  // the file's last line, without an end, is followed now
        }
        bytes += line.bytes;
    }
    return bytes;
}

Result<ItemListFileDone> exportItemList(const ItemList& list, const std::filesystem::path& file) {
    const std::vector<ItemRow> rows = list.rows();
    if (rows.empty()) {
        ItemListFileDone nothing;
        nothing.message.text.clear();
        return nothing;
    }
    if (const Status written = replaceFileContents(file, itemListFileBytes(rows)); !written) {
        return Failure{FailureKind::Unwritable, "宝贝列表没有导出：无法写入文件 " + utf8Of(file) +
                                                    "（" + written.failure().message + "）"};
    }
    ItemListFileDone result;
    result.rows = rows.size();
    result.message.text = kMessageExported;
    return result;
}

bool isUtf8ListFile(std::string_view bytes) {
    return bytes.starts_with(kUtf8ByteOrderMark) || isMultiByteUtf8(bytes);
}

Result<ItemListFileDone> importItemList(ItemList& list, const std::filesystem::path& file,
                                        ItemList::Import how, ItemList::RemovedRows* undo) {
    const Failure locked{FailureKind::Unwritable, "正在生成数据包，宝贝列表暂时不能导入！"};
    if (list.isLocked()) {
        return locked;
    }
    const Result<ItemListFileRead> read = readItemListFile(file);
    if (!read) {
        const FailureKind kind = read.failure().kind;
        return Failure{kind, kind == FailureKind::TooLarge
                                 ? "宝贝列表没有导入：文件 " + utf8Of(file) + " 太大（超过 " +
                                       std::to_string(kMaxItemListFileBytes >> 20) +
                                       " MB），不是宝贝列表"
                                 : "宝贝列表没有导入：无法读取文件 " + utf8Of(file)};
    }
    std::string bytes;
    for (const ItemListFileLine& line : read->lines) {
        bytes += line.bytes;
    }
    std::vector<ItemRow> rows;
    std::size_t skippedLines = read->skippedLines;
    if (isUtf8ListFile(bytes)) {
        std::string_view text = bytes;
        if (text.starts_with(kUtf8ByteOrderMark)) {
            text.remove_prefix(kUtf8ByteOrderMark.size());
        }
        ParsedItemList parsed = parseItemListFile(utf8ToGb18030(text));
        rows = std::move(parsed.rows);
        skippedLines = parsed.skippedLines;
    } else {
        rows = read->itemRows();
    }
    // A file picked by mistake must not cost the seller the rows collected so far.
    if (rows.empty()) {
        return Failure{FailureKind::Invalid,
                       "宝贝列表没有导入：文件 " + utf8Of(file) + " 中没有找到宝贝"};
    }
    const std::size_t count = rows.size();
    if (!list.import(std::move(rows), how, undo)) {
        return locked;
    }
    ItemListFileDone result;
    result.rows = count;
    result.skippedLines = skippedLines;
    result.message.text = kMessageImported;
    result.message.title = kMessageImportedTitle;
    return result;
}

}  // namespace quobix
