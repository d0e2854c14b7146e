#include "cli/collect_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstddef>
#include <limits>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

#include "base/atomic_file.h"
#include "base/file_lock.h"
#include "cli/cli_context.h"
#include "cli/console_run_log.h"
#include "cli/list_file.h"
#include "collect/add_command.h"
#include "collect/address_entry.h"
#include "collect/item_list.h"
#include "collect/item_list_file.h"
#include "collect/page_offers.h"
#include "collect/page_range.h"
#include "shell/hosts.h"
#include "shell/options.h"
#include "text/encoding.h"
#include "text/strings.h"
#include "text/utf8.h"

namespace quobix::cli {
namespace {

// "FIRST-LAST" as two page numbers; std::nullopt when the text is not two whole numbers
// joined by "-".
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

// An addresses file as text: UTF-8 when it is well-formed UTF-8, else GBK.
std::string addressesText(const std::string& bytes) {
    return sanitizeUtf8(bytes) == bytes ? bytes : gbkToUtf8(bytes);
}

// The Add requests for the addresses: in single-item mode one request over all of them, as
// the Multi-line address window would store them; in the other modes one per address.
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

// The offers of saved listing pages appended to the list, each page's Run log lines as a
// crawled page's. Returns the rows added, or why a file cannot be read.
Result<std::size_t> addSavedPages(const std::vector<std::string>& files, const Hosts& hosts,
                                  ItemList& list, RunLog& log) {
    std::size_t added = 0;
    for (const std::string& file : files) {
        const Result<std::string> bytes = readFileContents(file);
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

// How long a collect waits for another command that holds the list file (a collect that is
// writing it) before it gives up.
constexpr std::chrono::seconds kListLockWait{10};

std::string listLockRefusal(const std::filesystem::path& listFile, const Failure& failure) {
    if (failure.kind != FailureKind::Unwritable) {
        return failure.message + "。";
    }
    return "列表文件 " + listFile.string() +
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

CLI::App* addCollectCommand(CLI::App& app, CollectArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "collect",
        "识别宝贝、列表或店铺地址，把找到的行追加到宝贝列表文件（没有时新建），与“添加到列表”"
        "相同；运行日志输出到标准输出");
    command->add_option("--list", arguments.list, "要追加到的宝贝列表文件")
        ->required()
        ->option_text("FILE");
    CLI::Option_group* sources = command->add_option_group("地址来源");
    sources
        ->add_option("--address", arguments.addresses,
                     "一个或多个地址（也可以是分享文字或宝贝 ID）")
        ->option_text("A ...");
    sources->add_option("--addresses", arguments.addressesFile, "地址文件，每行一个")
        ->option_text("FILE");
    sources
        ->add_option("--page", arguments.pageFiles,
                     "从浏览器保存的列表、搜索或店铺页面（编码按文件的字节判断：字节顺序标记，或 "
                     "UTF-8，否则按页面声明，再否则 GB18030），"
                     "读取时不发任何请求")
        ->option_text("SAVED.html ...");
    sources->require_option(1);
    command
        ->add_option("--mode", arguments.mode,
                     "single：宝贝地址（默认）；listing：店铺的分类或搜索列表；shop：整个店铺")
        ->check(CLI::IsMember({"single", "listing", "shop"}))
        ->option_text("single|listing|shop");
    command->add_option("--pages", arguments.pages, "超过 35 页的列表要读取的页码范围，最多 36 页")
        ->check(CLI::Validator(
            [](std::string& text) {
                return pageRangeOf(text) ? std::string()
                                         : "须为 FIRST-LAST 形式的两个页码，不是“" + text + "”";
            },
            "FIRST-LAST"))
        ->option_text("FIRST-LAST");
    addOptionsFolderOption(*command, arguments.optionsDir);
    command
        ->add_option("--pace", arguments.pace,
                     "向市场发出的两个页面请求之间至少相隔 MS 毫秒，另加少许随机间隔；0：网络允许"
                     "多快就多快（优先于设置文件）")
        ->check(CLI::Range(0, kMaxPaceMilliseconds))
        ->option_text("MS");
    return command;
}

int runCollectCommand(const CollectArguments& arguments, std::ostream& out, std::ostream& err) {
    const CollectionMode mode =
        parseCollectionMode(arguments.mode).value_or(CollectionMode::Single);
    std::vector<std::string> lines = arguments.addresses;
    if (!arguments.addressesFile.empty()) {
        const Result<std::string> bytes = readFileContents(arguments.addressesFile);
        if (!bytes) {
            err << "无法读取地址文件 " << arguments.addressesFile << "。\n";
            return exitCodeOf(bytes.failure().kind);
        }
        lines = split(replaceAll(addressesText(*bytes), "\r\n", "\n"), "\n");
    }

    // Rows are appended to what the file holds, whose own lines stay as they are; a file that
    // is not an item list is not touched, and neither is a list a harvest is working on.
    const std::filesystem::path listFile = arguments.list;
    if (const std::optional<Failure> refusal = listFolderRefusal(listFile)) {
        err << refusal->message << "。\n";
        return kExitUsage;
    }
    Result<std::optional<ItemListFileRead>> existing = existingList(listFile);
    if (!existing) {
        return stopOn(err, existing.failure());
    }
    if (const Result<FileLock> free = FileLock::acquire(listFile, std::chrono::milliseconds(0));
        !free) {
        err << listLockRefusal(listFile, free.failure()) << "\n";
        return kExitWriteFailed;
    }

    const auto opened = CliContext::open(arguments.optionsDir, out, err);
    if (!opened) {
        return stopOnSettingsFile(err, opened.failure());
    }
    CliContext& context = **opened;
    Options options;
    options.load(context.settings);
    if (arguments.pace >= 0) {
        options.setPaceMilliseconds(arguments.pace);
    }
    ItemList list;
    const std::vector<ItemRow> existingRows =
        *existing ? (*existing)->itemRows() : std::vector<ItemRow>();
    list.append(existingRows);
    std::mutex outMutex;
    ConsoleRunLog log(out, outMutex);
    bool rangeRefused = false;
    const std::optional<PageRange> pages =
        arguments.pages.empty() ? std::nullopt : pageRangeOf(arguments.pages);
    AddCommandSetup setup{.list = list,
                          .log = log,
                          .hosts = context.hosts,
                          .pace = std::chrono::milliseconds(options.snapshot().paceMilliseconds)};
    setup.choosePageRange = [&](int lastPage) -> std::optional<PageRange> {
        std::lock_guard lock(outMutex);
        if (!pages) {
            err << "该列表共有 " << lastPage << " 页；超过 " << kPagesWithoutRange
                << " 页时只读取最多 " << kMaxPageSpan + 1
                << " 页的范围：请用 --pages FIRST-LAST 给出。\n";
            rangeRefused = true;
            return std::nullopt;
        }
        if (const auto refusal = pageRangeRefusal(pages->first, pages->last, lastPage)) {
            err << "--pages " << arguments.pages << "（共 " << lastPage << " 页）：" << *refusal
                << "\n";
            rangeRefused = true;
            return std::nullopt;
        }
        return pages;
    };

    std::size_t added = 0;
    if (!arguments.pageFiles.empty()) {
        const Result<std::size_t> fromPages =
            addSavedPages(arguments.pageFiles, context.hosts, list, log);
        if (!fromPages) {
            return stopOn(err, fromPages.failure());
        }
        added = *fromPages;
    } else {
        for (const AddRequest& request : addRequestsOf(mode, lines)) {
            added += runAddCommand(request, setup).rowsAdded;
        }
    }

    if (added == 0) {
        err << "没有添加任何一行；" << listFile.string() << " 保持原样。\n";
        return rangeRefused ? kExitUsage : kExitNoInput;
    }
    const std::vector<ItemRow> rows = list.rows();
    const std::vector<ItemRow> newRows(
        rows.begin() + static_cast<std::ptrdiff_t>(existingRows.size()), rows.end());
    // The new rows go after what the file holds now: another command may have written it
    // while the addresses were resolved.
    const Result<FileLock> lock = FileLock::acquire(listFile, kListLockWait);
    if (!lock) {
        err << listLockRefusal(listFile, lock.failure()) << "找到的 " << newRows.size()
            << " 行没有添加。\n";
        return kExitWriteFailed;
    }
    Result<std::optional<ItemListFileRead>> now = existingList(listFile);
    if (!now) {
        return stopOn(err, now.failure());
    }
    const ItemListFileRead current = now->value_or(ItemListFileRead{});
    if (const Status written = writeListFile(listFile, appendedListFile(current, newRows));
        !written) {
        return stopOn(err, written.failure());
    }
    std::lock_guard outLock(outMutex);
    out << "已向 " << listFile.string() << " 添加 " << added << " 行；现在共有 "
        << current.rows + newRows.size() << " 行。\n";
    return kExitOk;
}

}  // namespace quobix::cli
