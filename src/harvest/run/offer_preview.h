#pragma once
// One offer as the next run would take it, to show the seller the item's final values
// before a run: title, price, variants with their prices, category, properties, the
// description and the pictures the package would get. It goes the run's road: the pipeline,
// the row check, and the finishing the package's records get before the writer (handed in by
// the session, which owns it). Nothing is written where a run writes: no package, no list, no
// journal; the pictures are stored in a temporary folder of their own, read back into memory
// and the folder removed before the preview returns, so the seller sees the very pictures (and
// their order) the package would get, and nothing is left on disk.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harvest/item/item_work.h"
#include "harvest/page/page_inspection.h"
#include "harvest/run/single_offer.h"

namespace quobix {

struct PreviewPicture {
    bool main = true;   // a main picture; else a variant's (colour) picture
    int position = 0;   // a main picture's place in the package, from 0
    std::string value;  // the variant value it shows; "" for a main picture
    std::string bytes;  // the picture as the package's folder would hold it; "" when it failed
};

struct PreviewProperty {
    std::string name;
    std::string value;  // the values of one name joined by ","
};

struct OfferPreview {
    OfferOutcome outcome = OfferOutcome::NoPage;
    std::string reason;  // why there is no preview, in a few words for the seller
    PackageKind kind = PackageKind::Taobao;
    std::string offerId;
    std::string title;  // after title cleaning, as the package row gets it
    // Taobao Assistant kind: the item's price after the wizard's Price adjustment.
    std::string price;
    // 商机助理 kind: the quantity-price tiers.
    std::vector<InspectedTier> priceTiers;
    std::string sourceCatId;  // the 1688 category
    std::string cid;          // the Taobao category it was mapped to (Taobao Assistant kind)
    std::vector<PreviewProperty> properties;
    // The description and the mobile description as the package row gets them, finished.
    std::string description;
    std::string mobileDescription;
    // What the row lacks ("主图、类目") when it goes into the package incomplete; "" for a
    // complete row.
    std::string missing;
    // Each variant's values with the price and stock its row gets.
    std::vector<SkuVariant> variants;
    // The main pictures by their place in the package (the swap of pictures 1 and 3 done),
    // then the variants' pictures in picture-list order.
    std::vector<PreviewPicture> pictures;
};

// What the package's finishing does to an item's record before the writer renders it.
using RecordFinishing = std::function<void(ItemRecord& record)>;

// The preview of one offer, run on the calling thread. `inputs` are the next run's (the
// wizard's last choices, the options in force); their picture folder is ignored. `finishing`
// is the next run's. `stopped`, when given, is asked before every stage.
OfferPreview previewOffer(std::string_view offerId, RunInputs inputs,
                          const RecordFinishing& finishing,
                          const std::function<bool()>& stopped = {});

// A preview on a thread of its own that the front end can give up at any time.
class PreviewTicket {
public:
    // The preview's result is not wanted any more: its transfers and stages end at their next
    // check, and its callback is not called. Returns at once.
    void abandon() { m_abandoned = true; }
    bool abandoned() const { return m_abandoned; }

private:
    std::atomic<bool> m_abandoned{false};
};

// Runs previews on threads of their own. Owned by the front end for the program's life; its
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
