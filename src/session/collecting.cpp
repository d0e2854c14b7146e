#include "session/collecting.h"

#include <limits>
#include <utility>

#include "base/atomic_file.h"
#include "base/file_lock.h"
#include "base/path_text.h"
#include "collect/add_command.h"
#include "collect/item_list_file.h"
#include "collect/page_offers.h"
#include "session/list_file.h"
#include "shell/run_log.h"
#include "text/encoding.h"
#include "text/strings.h"
#include "text/utf8.h"

namespace quobix {
namespace {

// Why the list file's lock was not taken: another command holds it, or the lock itself
// failed (its words say why).
std::string listLockRefusal(const std::filesystem::path& listFile, const Failure& failure) {
    if (failure.kind != FailureKind::Unwritable) {
        return failure.message + "。";
    }
    return "列表文件 " + utf8Of(listFile) +
           " 正被另一个命令使用（有生成正在用它）；请等它结束后再收集。";
}

// The list file as it is now; std::nullopt when there is none yet.
Result<std::optional<ItemListFileRead>> existingList(const std::filesystem::path& listFile) {
    Result<ItemListFileRead> read =
        readListFile(listFile, EmptyList::Allowed, std::numeric_limits<std::size_t>::max());
    if (read) {
        return std::optional<ItemListFileRead>(std::move(read).value());
    }
    if (read.failure().kind == FailureKind::Missing) {
        return std::optional<ItemListFileRead>();
    }
    return read.failure();
}

}  // namespace

std::optional<PageRange> pageRangeOf(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == text.size()) {
        return std::nullopt;
    }
    const std::string_view first = text.substr(0, dash);
    const std::string_view last = text.substr(dash + 1);
    const auto allDigits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!allDigits(first) || !allDigits(last)) {
        return std::nullopt;
    }
    return PageRange{pageNumberOf(first), pageNumberOf(last)};
}

std::vector<std::string> addressLines(const std::string& bytes) {
    const std::string text = sanitizeUtf8(bytes) == bytes ? bytes : gbkToUtf8(bytes);
    return split(replaceAll(text, "\r\n", "\n"), "\n");
}

std::vector<AddRequest> addRequestsOf(CollectionMode mode, const std::vector<std::string>& lines) {
    if (mode == CollectionMode::Single) {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\r\n";
        }
        return {AddRequest{mode, cleanMultiLineText(text)}};
    }
    std::vector<AddRequest> requests;
    for (const std::string& line : lines) {
        if (!trim(line).empty()) {
            requests.push_back(AddRequest{mode, trim(line)});
        }
    }
    return requests;
}

Result<std::size_t> addSavedPages(const std::vector<std::string>& files, const Hosts& hosts,
                                  ItemList& list, RunLog& log) {
    std::size_t added = 0;
    for (const std::string& file : files) {
        const Result<std::string> bytes = readFileContents(pathOfUtf8(file));
        if (!bytes) {
            return Failure{bytes.failure().kind, "无法读取页面 " + file + "。"};
        }
        log.log("  正在读取保存的页面：" + file + "\r\n");
        const std::string text = savedPageText(*bytes);
        added += appendPageRows(listingPageRows(text, hosts, &log), true, list, log, added);
    }
    if (added > 0) {
        logRunCapExceeded(list, log);
    }
    return added;
}

std::size_t collectIntoList(const std::vector<AddRequest>& requests, ItemList& list,
                            const CollectSettings& settings) {
    AddCommandSetup setup{.list = list,
                          .log = settings.log,
                          .hosts = settings.hosts,
                          .choosePageRange = settings.choosePageRange,
                          .pace = settings.pace};
    setup.observer.stopRequested = settings.stopRequested;
    setup.observer.progress = settings.progress;
    std::size_t added = 0;
    for (const AddRequest& request : requests) {
        if (setup.observer.stopped()) {
            break;
        }
        added += runAddCommand(request, setup).rowsAdded;
    }
    return added;
}

std::size_t collectShownPage(std::string_view address, std::string_view html, const Hosts& hosts,
                             ItemList& list, RunLog& log) {
    return addShownPage(address, html, hosts, list, log);
}

Result<ListFileCollected> collectIntoListFile(const ListFileCollect& collect) {
    const std::filesystem::path& listFile = collect.listFile;
    Result<std::optional<ItemListFileRead>> existing = existingList(listFile);
    if (!existing) {
        return existing.failure();
    }
    if (const Result<FileLock> free = FileLock::acquire(listFile, std::chrono::milliseconds(0));
        !free) {
        return Failure{FailureKind::Unwritable, listLockRefusal(listFile, free.failure())};
    }
    ItemList list;
    const std::vector<ItemRow> existingRows =
        *existing ? (*existing)->itemRows() : std::vector<ItemRow>();
    list.append(existingRows);

    std::size_t added = 0;
    if (!collect.savedPages.empty()) {
        const Result<std::size_t> fromPages =
            addSavedPages(collect.savedPages, collect.settings.hosts, list, collect.settings.log);
        if (!fromPages) {
            return fromPages.failure();
        }
        added = *fromPages;
    } else {
        added = collectIntoList(collect.requests, list, collect.settings);
    }
    if (added == 0) {
        return ListFileCollected{0, existingRows.size()};
    }

    const std::vector<ItemRow> rows = list.rows();
    const std::vector<ItemRow> newRows(
        rows.begin() + static_cast<std::ptrdiff_t>(existingRows.size()), rows.end());
    // The new rows go after what the file holds now: another command may have written it
    // while the addresses were resolved.
    const Result<FileLock> lock = FileLock::acquire(listFile, kListLockWait);
    if (!lock) {
        return Failure{FailureKind::Unwritable, listLockRefusal(listFile, lock.failure()) +
                                                    "找到的 " + std::to_string(newRows.size()) +
                                                    " 行没有添加。"};
    }
    Result<std::optional<ItemListFileRead>> now = existingList(listFile);
    if (!now) {
        return now.failure();
    }
    const ItemListFileRead current = now->value_or(ItemListFileRead{});
    if (const Status written = writeListFile(listFile, appendedListFile(current, newRows));
        !written) {
        return written.failure();
    }
    return ListFileCollected{added, current.rows + newRows.size()};
}

}  // namespace quobix
