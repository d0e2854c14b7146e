/*
 * Turns address lines into list rows, downloading several lines at once while keeping the rows in
 * line order. Worker threads claim line numbers from a shared counter, fetch and parse each page,
 * and leave the result in that line's slot. The calling thread takes the slots in order, and it
 * alone appends rows, logs failures and reports progress. Each line must get an outcome, even an
 * empty one, because the calling thread waits for every slot in turn.
 */
#include "collect/single_items.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "collect/address_entry.h"
#include "collect/collect_address.h"
#include "shell/run_log.h"
#include "text/strings.h"
#include "text/text_between.h"
#include "web/page_request.h"
#include "web/request_pacer.h"
#include "web/second_try_request.h"
#include "web/transfer_abort.h"

namespace quobix {
namespace {

// The outcomes of the lines, filled by the downloading threads in any order and taken by
// the collecting thread in line order.
class Outcomes {
public:
    explicit Outcomes(std::size_t count) : m_rows(count), m_done(count, false) {}

    void put(std::size_t index, std::optional<ItemRow> row) {
        {
            std::lock_guard lock(m_mutex);
            m_rows[index] = std::move(row);
            m_done[index] = true;
        }
        // Sent after the lock is released, so the woken thread does not run straight into a held
        // mutex.
        m_changed.notify_all();
    }

    // Blocks until the line has an outcome, then moves it out, so an index is good for one call.
    std::optional<ItemRow> take(std::size_t index) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done[index]; });
        return std::move(m_rows[index]);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::optional<ItemRow>> m_rows;
    // Kept apart from the rows, since an empty row is also a finished outcome.
    std::vector<bool> m_done;
};

}  // namespace

std::optional<ItemRow> singleItemRow(std::string_view pageText, std::string_view address) {
    std::string id = textBetween(pageText, "offer_id:\"", "\",", 0, true);
    if (trim(id).empty()) {
        return std::nullopt;
    }
    std::string title = textBetween(pageText, "<title>", "</title>", 0, true);
    if (title.empty()) {
        title = textBetween(pageText, "<title >", "</title>", 0, true);
    }
    if (trim(title).empty()) {
        return std::nullopt;
    }
    return ItemRow{std::move(title), "", std::string(address), std::move(id)};
}

std::string fetchSingleItemPage(std::string_view address) {
    if (!isCollectableAddress(address)) {
        return {};
    }
    std::string page = web::fetchPageText(address);
    if (!page.empty()) {
        return page;
    }
    web::SecondTryRequest second;
    second.url = std::string(address);
    const std::string body = web::fetch(second);
    return body.empty() ? std::string() : web::pageTextOfAnswer(body, second.responseHeaders);
}

std::size_t addSingleItems(std::string_view buffer, ItemList& list, RunLog& log,
                           const CollectObserver& observer) {
    const std::vector<std::string> lines = addressLines(buffer);
    Outcomes outcomes(lines.size());
    std::atomic<std::size_t> next{0};
    // The download threads keep the caller's pace: one pacer over all of them.
    const std::shared_ptr<web::RequestPacer> pacer = web::currentPacer();
    auto resolveLines = [&] {
        const web::ScopedAbortCheck abort([&observer] { return observer.stopped(); });
        const web::ScopedPacer pacing(pacer);
        // The atomic increment hands each index to exactly one thread, and a slow page holds up
        // only the thread that claimed it.
        for (std::size_t i = next++; i < lines.size(); i = next++) {
            std::optional<ItemRow> row;
            // After a stop the remaining lines skip the download but still reach put; without
            // that, take would wait forever.
            if (!observer.stopped()) {
                row = singleItemRow(fetchSingleItemPage(lines[i]), lines[i]);
            }
            outcomes.put(i, std::move(row));
        }
    };
    std::vector<std::thread> downloads;
    const std::size_t threadCount = std::min(kSingleItemDownloads, lines.size());
    for (std::size_t i = 0; i < threadCount; ++i) {
        downloads.emplace_back(resolveLines);
    }

    std::size_t appended = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::optional<ItemRow> row = outcomes.take(i);
        if (observer.stopped()) {
            continue;  // the lines left are only waited for
        }
        // A row that the list refuses is neither counted nor logged as a failed address.
        if (row && list.append(std::move(*row))) {
            ++appended;
        } else if (!row) {
            log.log(lineNamingAddress(kLogSingleItemFailed, lines[i]));
        }
        observer.report(i + 1, lines.size());
    }
    // The threads hold references to the lines, the outcomes and the counter, so they must end
    // before these locals do.
    for (std::thread& download : downloads) {
        download.join();
    }
    return appended;
}

}  // namespace quobix
