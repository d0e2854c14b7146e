#include "session/list_file.h"

#include <string>
#include <utility>

#include "base/atomic_file.h"
#include "base/path_text.h"
#include "collect/item_list.h"
#include "collect/item_list_file.h"
#include "session/run_journal.h"

namespace quobix {

std::optional<Failure> listFileRefusal(const std::filesystem::path& file) {
    return listFolderRefusal(file);
}

Result<ItemListFileRead> readListFile(const std::filesystem::path& file, EmptyList empty,
                                      std::size_t maxRows) {
    Result<ItemListFileRead> read = readItemListFile(file, maxRows);
    const std::string name = utf8Of(file);
    if (!read) {
        const FailureKind kind = read.failure().kind;
        const std::string limit = std::to_string(maxRows);
        switch (kind) {
            case FailureKind::TooLarge:
                return Failure{kind, "列表文件 " + name + " 大于 " +
                                         std::to_string(kMaxItemListFileBytes >> 20) +
                                         " MiB：不是宝贝列表。"};
            case FailureKind::OverLimit:
                return Failure{kind, "列表文件 " + name + " 超过 " + limit + " 行；一次生成最多 " +
                                         limit + " 行。请分成几个列表。"};
            default:
                // The reader's words name the file and say why ("it is a folder").
                return Failure{kind,
                               "无法读取列表文件 " + name + "（" + read.failure().message + "）。"};
        }
    }
    if (read->firstBadLine != 0) {
        return Failure{FailureKind::Invalid, "列表文件 " + name + " 不是宝贝列表：第 " +
                                                 std::to_string(read->firstBadLine) +
                                                 " 行不是“名称||ID||价格||地址”的格式。"};
    }
    if (read->rows == 0 && empty == EmptyList::Refused) {
        return Failure{FailureKind::Invalid, "列表文件 " + name + " 中没有宝贝。"};
    }
    return read;
}

Status writeListFile(const std::filesystem::path& file, const std::string& bytes) {
    Status written = replaceFileContents(file, bytes);
    if (!written) {
        return Failure{FailureKind::Unwritable,
                       "无法写入列表文件 " + utf8Of(file) + "：" + written.failure().message};
    }
    return written;
}

std::string appendedListFile(const ItemListFileRead& read, const std::vector<ItemRow>& rows) {
    std::string bytes;
    for (const ItemListFileLine& line : read.lines) {
        bytes += line.bytes;
    }
    if (!bytes.empty() && !bytes.ends_with('\n')) {
        bytes += "\r\n";  // the last line had no line end: the first new row starts a line
    }
    return bytes + itemListFileBytes(rows);
}

Result<std::unique_ptr<HarvestListFile>> HarvestListFile::open(const std::filesystem::path& file,
                                                               std::chrono::milliseconds wait) {
    Result<FileLock> lock = FileLock::acquire(file, wait);
    if (!lock) {
        // Unwritable either way: another command holds the list, or the lock itself failed
        // (its words say why).
        return Failure{FailureKind::Unwritable,
                       lock.failure().kind == FailureKind::Unwritable
                           ? "列表文件 " + utf8Of(file) +
                                 " 正被另一个命令使用（生成或收集）；请等它结束后再运行。"
                           : lock.failure().message + "。"};
    }
    Result<ItemListFileRead> read = readListFile(file, EmptyList::Refused, kMaxRunItems);
    if (!read) {
        return read.failure();
    }
    return std::unique_ptr<HarvestListFile>(
        new HarvestListFile(file, std::move(lock).value(),
                            std::make_unique<ItemListFileRead>(std::move(read).value())));
}

HarvestListFile::HarvestListFile(std::filesystem::path file, FileLock lock,
                                 std::unique_ptr<ItemListFileRead> read)
    : m_file(std::move(file)), m_lock(std::move(lock)), m_read(std::move(read)) {}

HarvestListFile::~HarvestListFile() = default;

std::vector<ItemRow> HarvestListFile::rows() const {
    return m_read->itemRows();
}

Status HarvestListFile::writeBack(const ItemList& list) const {
    const std::vector<ItemRow> taken = takenItemRows(m_read->itemRows(), list.rows());
    if (taken.empty()) {
        return Done{};
    }
    Result<ItemListFileRead> now = readItemListFile(m_file);
    if (!now && now.failure().kind != FailureKind::Missing) {
        return Failure{FailureKind::Unwritable,
                       "无法写回列表文件 " + utf8Of(m_file) + "：" + now.failure().message};
    }
    return writeListFile(m_file, itemListFileWithout(now ? *now : *m_read, taken));
}

}  // namespace quobix
