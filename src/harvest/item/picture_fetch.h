#pragma once
// Pictures of an item being fetched: handed to the worker's fetch pool as soon as their
// addresses are known, read when the step that stores them comes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "web/fetch_pool.h"

namespace quobix {

// One picture as its transfer ended.
struct FetchedPicture {
    std::string bytes;
    // Why no picture came ("" when one came whole): the transfer failed, ended short of its
    // announced length, was stopped, or the answer was empty.
    std::string failure;
};

class PendingPictures {
public:
    using Fetch = FetchedPicture (*)(std::string_view address);

    PendingPictures() = default;  // nothing handed over yet
    // Hands the fetch of every address over (without a pool: fetches them now).
    PendingPictures(web::FetchPool* pool, const std::vector<std::string>& addresses, Fetch fetch);

    bool started() const { return m_contents != nullptr; }
    // Waits for every fetch; the pictures in address order. Empty when nothing was handed
    // over.
    const std::vector<FetchedPicture>& contents() const;

private:
    std::shared_ptr<std::vector<FetchedPicture>> m_contents;
    web::FetchBatch m_batch;
};

}  // namespace quobix
