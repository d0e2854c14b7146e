#pragma once
// What a front end learns from a collection while it runs, and how it stops one. Progress is
// reported on the collecting thread; the stop is also asked from the download threads of
// single items, so it must be safe to call from any thread.

#include <cstddef>
#include <functional>

namespace quobix {

struct CollectObserver {
    // Single items: a line's outcome was handed on (done of total lines). Listing crawl: page
    // `done` of `total` is about to be read.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // Asked between steps and during transfers; true ends the collection early (a transfer
    // in progress ends as a failed one, and nothing more is appended).
    std::function<bool()> stopRequested;

    bool stopped() const { return stopRequested && stopRequested(); }
    void report(std::size_t done, std::size_t total) const {
        if (progress) {
            progress(done, total);
        }
    }
};

}  // namespace quobix
