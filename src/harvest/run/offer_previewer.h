#pragma once
// One offer as the next run would take it, to show the seller the item's final values before
// a run (offer_preview.h). It goes the run's road: the pipeline, the row check, and the
// finishing the package's records get before the writer (handed in by the session, which
// owns it). Nothing is written where a run writes: no package, no list, no journal; the
// pictures are stored in a temporary folder of their own, read back into memory and the
// folder removed before the preview returns, so the seller sees the very pictures (and their
// order) the package would get, and nothing is left on disk.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harvest/item/item_work.h"
#include "harvest/run/offer_preview.h"
#include "harvest/run/single_offer.h"

namespace quobix {

// What the package's finishing does to an item's record before the writer renders it.
using RecordFinishing = std::function<void(ItemRecord& record)>;

// The preview of one offer, run on the calling thread. `inputs` are the next run's (the
// wizard's last choices, the options in force); their picture folder is ignored. `finishing`
// is the next run's. `stopped`, when given, is asked before every stage.
OfferPreview previewOffer(std::string_view offerId, RunInputs inputs,
                          const RecordFinishing& finishing,
                          const std::function<bool()>& stopped = {});

// Runs previews on threads of their own. Owned by the session for the program's life; its
// destructor abandons every preview still going and waits for their threads, which end within
// a fraction of a second (their transfers check the ticket).
class OfferPreviewer {
public:
    OfferPreviewer() = default;
    ~OfferPreviewer();
    OfferPreviewer(const OfferPreviewer&) = delete;
    OfferPreviewer& operator=(const OfferPreviewer&) = delete;

    // Starts the preview; `done` is called on the preview's thread with the result, unless
    // the ticket was abandoned first.
    std::shared_ptr<PreviewTicket> start(std::string offerId, RunInputs inputs,
                                         RecordFinishing finishing,
                                         std::function<void(OfferPreview)> done);

    // Waits until every preview started so far has ended (tests; the destructor).
    void waitForAll();

private:
    struct Job {
        std::thread thread;
        std::shared_ptr<PreviewTicket> ticket;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void reapFinished();

    std::mutex m_mutex;
    std::vector<Job> m_jobs;
};

}  // namespace quobix
