#pragma once
// Downloads of an item being made: handed to the worker's fetch pool as soon as their
// addresses are known, read when the step that uses them comes. The pictures of the page
// start once it is read; the description beside the mapping steps, and its pictures as soon
// as it came.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "web/fetch_pool.h"

namespace quobix {

// The fetches of a few addresses, each result in its address's place.
template <typename Content>
class PendingFetches {
public:
    using Fetch = std::function<Content(std::string_view address)>;

    PendingFetches() = default;  // nothing handed over yet
    // Hands the fetch of every address over (without a pool: fetches them now).
    PendingFetches(web::FetchPool* pool, std::vector<std::string> addresses, Fetch fetch)
        : m_addresses(std::move(addresses)),
          m_contents(std::make_shared<std::vector<Content>>(m_addresses.size())) {
        std::vector<std::function<void()>> jobs;
        jobs.reserve(m_addresses.size());
        for (std::size_t i = 0; i < m_addresses.size(); ++i) {
            // The job holds the contents: a dropped item's fetches end without it.
            jobs.emplace_back([contents = m_contents, address = m_addresses[i], fetch, i] {
                (*contents)[i] = fetch(address);
            });
        }
        m_batch = web::startAll(pool, std::move(jobs));
    }

    bool started() const { return m_contents != nullptr; }
    const std::vector<std::string>& addresses() const { return m_addresses; }
    // Waits for every fetch; the contents in address order. Empty when nothing was handed
    // over.
    const std::vector<Content>& contents() const {
        static const std::vector<Content> kNone;
        if (!m_contents) {
            return kNone;
        }
        m_batch.wait();
        return *m_contents;
    }

private:
    std::vector<std::string> m_addresses;
    std::shared_ptr<std::vector<Content>> m_contents;
    web::FetchBatch m_batch;
};

// One picture as its transfer ended.
struct FetchedPicture {
    std::string bytes;
    // Why no picture came ("" when one came whole): the transfer failed, ended short of its
    // announced length, was stopped, or the answer was empty.
    std::string failure;
    // The picture store's file that holds exactly `bytes`: the stored picture is made
    // another name of it. Empty: the bytes are written.
    std::filesystem::path keptFile;
};

using PendingPictures = PendingFetches<FetchedPicture>;

// One description picture as its fetches left it.
struct FetchedDescriptionPicture {
    std::string bytes;  // the content held at the end
    std::string name;   // its file name
    // The size of the content before the retry, which counts towards the running total.
    std::size_t countedBytes = 0;
    bool retried = false;            // the first content was bad and was fetched again
    std::filesystem::path keptFile;  // as FetchedPicture's, for the content held at the end
};

// The pictures of a description's two passes, fetched side by side.
struct DescriptionPictureFetches {
    PendingFetches<FetchedDescriptionPicture> imageTags;
    PendingFetches<FetchedDescriptionPicture> backgrounds;
};

// The description as its fetch left it, with the fetches of its pictures when they were
// started as soon as it came.
struct FetchedDescription {
    std::string text;
    DescriptionPictureFetches pictures;
};

}  // namespace quobix
