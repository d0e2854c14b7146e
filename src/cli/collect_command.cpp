#include "cli/collect_command.h"

#include <CLI/CLI.hpp>
#include <cstddef>
#include <limits>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

#include "base/atomic_file.h"
#include "cli/cli_context.h"
#include "cli/console_run_log.h"
#include "cli/list_file.h"
#include "collect/add_command.h"
#include "collect/address_entry.h"
#include "collect/item_list.h"
#include "collect/item_list_file.h"
#include "collect/page_offers.h"
#include "collect/page_range.h"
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

// A page saved from a browser as text: by its meta charset, else UTF-8 when it is well-formed
// UTF-8 (what browsers save in), else GBK.
std::string savedPageText(const std::string& bytes) {
    const bool declared = !metaCharset(bytes).empty();
    return pageText(bytes, declared || sanitizeUtf8(bytes) != bytes ? "" : "utf-8");
}

// The offers of saved listing pages appended to the list, each page's Run log lines as a
// crawled page's. Returns the rows added, or why a file cannot be read.
Result<std::size_t> addSavedPages(const std::vector<std::string>& files, const Hosts& hosts,
                                  ItemList& list, RunLog& log) {
    std::size_t added = 0;
    for (const std::string& file : files) {
        const Result<std::string> bytes = readFileContents(file);
        if (!bytes) {
            return Failure{bytes.failure().kind, "Cannot read the page " + file + "."};
        }
        log.log("  正在读取保存的页面：" + file + "\r\n");
        const std::string text = savedPageText(*bytes);
        added += appendPageRows(listingPageRows(text, hosts, &log), true, list, log);
    }
    return added;
}

}  // namespace

CLI::App* addCollectCommand(CLI::App& app, CollectArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "collect",
        "resolve offer, listing or shop addresses and append the rows found to an item list "
        "file (created when missing), as 添加到列表 does; the Run log goes to standard output");
    command->add_option("--list", arguments.list, "the item list file to append to")
        ->required()
        ->option_text("FILE");
    CLI::Option_group* sources = command->add_option_group("addresses");
    sources->add_option("--address", arguments.addresses, "one or more addresses")
        ->option_text("A ...");
    sources->add_option("--addresses", arguments.addressesFile, "a file of addresses, one a line")
        ->option_text("FILE");
    sources
        ->add_option("--page", arguments.pageFiles,
                     "listing, search or shop pages saved from a browser (UTF-8, or GBK/GB18030 "
                     "by their meta charset), read without any request")
        ->option_text("SAVED.html ...");
    sources->require_option(1);
    command
        ->add_option("--mode", arguments.mode,
                     "single: offer addresses (the default); listing: a shop's category or "
                     "search listing; shop: a whole shop")
        ->check(CLI::IsMember({"single", "listing", "shop"}))
        ->option_text("single|listing|shop");
    command
        ->add_option("--pages", arguments.pages,
                     "the pages to read of a listing of more than 35 pages, at most 36 of them")
        ->check(CLI::Validator(
            [](std::string& text) {
                return pageRangeOf(text)
                           ? std::string()
                           : "takes two page numbers as FIRST-LAST, not \"" + text + "\"";
            },
            "FIRST-LAST"))
        ->option_text("FIRST-LAST");
    addOptionsFolderOption(*command, arguments.optionsDir);
    return command;
}

int runCollectCommand(const CollectArguments& arguments, std::ostream& out, std::ostream& err) {
    const CollectionMode mode =
        parseCollectionMode(arguments.mode).value_or(CollectionMode::Single);
    std::vector<std::string> lines = arguments.addresses;
    if (!arguments.addressesFile.empty()) {
        const Result<std::string> bytes = readFileContents(arguments.addressesFile);
        if (!bytes) {
            err << "Cannot read the addresses file " << arguments.addressesFile << ".\n";
            return exitCodeOf(bytes.failure().kind);
        }
        lines = split(replaceAll(addressesText(*bytes), "\r\n", "\n"), "\n");
    }

    // Rows are appended to what the file holds, whose own lines stay as they are; a file that
    // is not an item list is not touched.
    const std::filesystem::path listFile = arguments.list;
    std::optional<ItemListFileRead> existing;
    if (std::filesystem::exists(listFile)) {
        Result<ItemListFileRead> read =
            readListFile(listFile, EmptyList::Allowed, std::numeric_limits<std::size_t>::max());
        if (!read) {
            return stopOn(err, read.failure());
        }
        existing = std::move(read).value();
    }

    const auto opened = CliContext::open(arguments.optionsDir, out, err);
    if (!opened) {
        return stopOnSettingsFile(err, opened.failure());
    }
    CliContext& context = **opened;
    ItemList list;
    const std::vector<ItemRow> existingRows =
        existing ? existing->itemRows() : std::vector<ItemRow>();
    list.append(existingRows);
    std::mutex outMutex;
    ConsoleRunLog log(out, outMutex);
    bool rangeRefused = false;
    const std::optional<PageRange> pages =
        arguments.pages.empty() ? std::nullopt : pageRangeOf(arguments.pages);
    AddCommandSetup setup{list, log, context.hosts, {}, {}};
    setup.choosePageRange = [&](int lastPage) -> std::optional<PageRange> {
        std::lock_guard lock(outMutex);
        if (!pages) {
            err << "The listing has " << lastPage << " pages; more than " << kPagesWithoutRange
                << " are read only over a range of at most " << kMaxPageSpan + 1
                << " pages: give --pages FIRST-LAST. " << kPageRangeTitle << " "
                << trim(replaceAll(kPageRangeText, "\r\n", "")) << "\n";
            rangeRefused = true;
            return std::nullopt;
        }
        if (const auto refusal = pageRangeRefusal(pages->first, pages->last, lastPage)) {
            err << "--pages " << arguments.pages << " over " << lastPage << " pages: " << *refusal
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
        err << "No row was added; " << listFile.string() << " is left as it was.\n";
        return rangeRefused ? kExitUsage : kExitNoInput;
    }
    const std::vector<ItemRow> rows = list.rows();
    const std::vector<ItemRow> newRows(
        rows.begin() + static_cast<std::ptrdiff_t>(existingRows.size()), rows.end());
    if (const Status written = writeListFile(
            listFile, appendedListFile(existing.value_or(ItemListFileRead{}), newRows));
        !written) {
        return stopOn(err, written.failure());
    }
    std::lock_guard lock(outMutex);
    out << "Added " << added << (added == 1 ? " row" : " rows") << " to " << listFile.string()
        << "; it holds " << list.rowCount() << " now.\n";
    return kExitOk;
}

}  // namespace quobix::cli
