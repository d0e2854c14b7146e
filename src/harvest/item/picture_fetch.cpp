/*
 * Starts picture downloads as jobs and gives the results back in address order. The vector gets
 * its full size before any job starts, and each job writes only its own slot, so slots never move
 * and two jobs never touch the same one.
 */
#include "harvest/item/picture_fetch.h"

#include <functional>

namespace quobix {

PendingPictures::PendingPictures(web::FetchPool* pool, const std::vector<std::string>& addresses,
                                 Fetch fetch)
    : m_contents(std::make_shared<std::vector<FetchedPicture>>(addresses.size())) {
    std::vector<std::function<void()>> jobs;
    jobs.reserve(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        // The job holds the contents: a dropped item's fetches end without it.
        jobs.emplace_back([contents = m_contents, address = addresses[i], fetch, i] {
            (*contents)[i] = fetch(address);
        });
    }
    m_batch = web::startAll(pool, std::move(jobs));
}

const std::vector<FetchedPicture>& PendingPictures::contents() const {
    static const std::vector<FetchedPicture> kNone;
    if (!m_contents) {
        return kNone;
    }
    // Has to come before the return: until the batch is done, jobs may still be writing to the
    // slots.
    m_batch.wait();
    return *m_contents;
}

}  // namespace quobix
