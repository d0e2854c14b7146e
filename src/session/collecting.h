#pragma once
// Collecting, as every front end starts it: addresses (an offer, a listing, a shop) and the
// saved or shown pages of listings become rows of the Item list. The desktop program
// collects into its list on screen; the command line into an Item list file, which is held
// while the rows are added, so that no harvest takes rows out of it meanwhile.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "collect/address_entry.h"    // IWYU pragma: export
#include "collect/collection_mode.h"  // IWYU pragma: export
#include "collect/page_range.h"       // IWYU pragma: export
#include "session/item_rows.h"
#include "shell/hosts.h"

namespace quobix {

class RunLog;

// "FIRST-LAST" as two page numbers; std::nullopt when the text is not two whole numbers
// joined by "-".
std::optional<PageRange> pageRangeOf(std::string_view text);

// The lines of an addresses file's bytes, read as UTF-8 when they are well-formed UTF-8,
// else as GBK.
std::vector<std::string> addressLines(const std::string& bytes);

// The Add requests for the lines of addresses: in single-item mode one request over all of
// them, as the Multi-line address window would store them; in the other modes one per
// address that is not blank.
std::vector<AddRequest> addRequestsOf(CollectionMode mode, const std::vector<std::string>& lines);

// The offers of saved listing pages appended to `list`, each page's Run log lines as a
// crawled page's. Returns the rows added, or why a file cannot be read.
Result<std::size_t> addSavedPages(const std::vector<std::string>& files, const Hosts& hosts,
                                  ItemList& list, RunLog& log);

// How a collection goes, wherever its rows go.
struct CollectSettings {
    Hosts hosts;
    RunLog& log;
    // The least time between two page requests to the marketplace's page hosts; zero paces
    // nothing.
    std::chrono::milliseconds pace{0};
    // Asked, on the collecting thread, for the pages to read when a listing has more than
    // kPagesWithoutRange pages (its page count given): a range pageRangeRefusal accepts, or
    // std::nullopt to crawl nothing.
    std::function<std::optional<PageRange>(int lastPage)> choosePageRange{};
    // Asked between steps and during transfers, from any thread; true ends the collection
    // early (nothing more is appended).
    std::function<bool()> stopRequested{};
    // Single items: lines `done` of `total` handed on; a listing crawl: page `done` of `total`
    // is about to be read. On the collecting thread.
    std::function<void(std::size_t done, std::size_t total)> progress{};
};

// Collects what each request names into `list`, in turn (the desktop program's list on
// screen, whose rows appear as each page is read). Blocks while it downloads: a front end
// with a window calls it off its user-interface thread. Returns the rows added.
std::size_t collectIntoList(const std::vector<AddRequest>& requests, ItemList& list,
                            const CollectSettings& settings);

// "添加本页宝贝": the offers of the page the browser shows (`address`, its `html`) appended
// to `list`, with the Run log lines of a crawled page. Returns the rows added.
std::size_t collectShownPage(std::string_view address, std::string_view html, const Hosts& hosts,
                             ItemList& list, RunLog& log);

struct ListFileCollect {
    std::filesystem::path listFile;
    // The addresses, each resolved in turn; or, when `savedPages` is not empty, those pages
    // read without a request.
    std::vector<AddRequest> requests;
    std::vector<std::string> savedPages;
    CollectSettings settings;
};

struct ListFileCollected {
    std::size_t added = 0;  // 0: the file was left as it was
    std::size_t rows = 0;   // the file's rows now
};

// Collects into the list file (made when missing): the rows found go after what the file
// holds at the end, whose own lines stay as they are. Fails, with the message to print, as
// readListFile does for a file that is not an item list (which is never written), as
// Unwritable when a harvest holds the file (at the start, or at the end: the rows found are
// then not added) or it cannot be written, and as the read fails for a saved page that
// cannot be read.
Result<ListFileCollected> collectIntoListFile(const ListFileCollect& collect);

}  // namespace quobix
