/*
 * Runs one offer through the harvest pipeline with a temporary picture folder, then turns the
 * record's packed texts (picture list, attribute list, SKU array) back into the separate fields a
 * front end shows. previewOffer does this on the calling thread; start wraps it in a thread whose
 * ticket is asked both before stages and during transfers. A started thread stays in m_jobs,
 * guarded by m_mutex, until reapFinished or waitForAll takes it out and joins it with the lock
 * released.
 */
#include "harvest/run/offer_previewer.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "base/atomic_file.h"
#include "base/path_text.h"
#include "harvest/page/inspect_page.h"
#include "harvest/price/sale_properties.h"
#include "text/json_literal.h"
#include "text/strings.h"
#include "web/transfer_abort.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

// A folder of the preview's own under the system's temporary folder, removed with everything
// in it when the preview ends. Created afresh under a random name, so no other program's
// folder (or link) is ever written into.
class TemporaryFolder {
public:
    // Does not report failure itself: the path stays empty when there is no temporary directory or
    // all 16 names fail, and previewOffer tests for that.
    TemporaryFolder() {
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        if (error) {
            return;
        }
        std::random_device random;
        for (int attempt = 0; attempt < 16 && m_path.empty(); ++attempt) {
            const fs::path candidate = base / ("quobix-preview-" + std::to_string(random()));
            // create_directory returns false without an error when the directory already exists,
            // so only a folder made by this very call is adopted; otherwise the next random name
            // is tried.
            if (fs::create_directory(candidate, error) && !error) {
                m_path = candidate;
            }
        }
    }
    ~TemporaryFolder() {
        if (!m_path.empty()) {
            // The error_code overload keeps a failed removal from throwing out of the destructor.
            std::error_code error;
            fs::remove_all(m_path, error);
        }
    }
    // A copy would remove the folder while the other object still uses it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The bytes of the picture stored under `name` (any extension) in `folder`.
std::string storedPicture(const fs::path& folder, std::string_view name) {
    // An unreadable folder, a missing picture and an unreadable file all give "", which
    // PreviewPicture takes as a failed picture.
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file() && utf8Of(entry->path().stem()) == name) {
            const Result<std::string> bytes = readFileContents(entry->path());
            return bytes ? *bytes : std::string();
        }
    }
    return {};
}

// The picture list's entries: "NAME:1:POSITION:|;" for a main picture, "NAME:2:0:VALUE|;"
// for a variant's; the main pictures by position first.
std::vector<PreviewPicture> picturesOf(std::string_view pictureList, const fs::path& folder) {
    std::vector<PreviewPicture> pictures;
    for (const std::string& entry : split(pictureList, "|;")) {
        const std::vector<std::string> fields = split(entry, ":");
        // Pieces without a name or with fewer than three fields are no pictures and are skipped.
        if (fields.size() < 3 || fields[0].empty()) {
            continue;
        }
        PreviewPicture picture;
        picture.main = fields[1] == "1";
        if (picture.main) {
            picture.position = static_cast<int>(readNumber(fields[2]));
        } else {
            // The value is everything after the third colon (it may hold colons itself).
            std::size_t from = 0;
            // Moves from past one colon at a time: in "a:2:0:x:y" it goes 2, 4, 6, and the value
            // is "x:y". With fewer than three colons it ends as npos and the value is empty.
            for (int colon = 0; colon < 3 && from != std::string::npos; ++colon) {
                const std::size_t at = entry.find(':', from);
                from = at == std::string::npos ? at : at + 1;
            }
            picture.value = from == std::string::npos ? std::string() : entry.substr(from);
        }
        picture.bytes = storedPicture(folder, fields[0]);
        pictures.push_back(std::move(picture));
    }
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const PreviewPicture& a, const PreviewPicture& b) {
                         // Main pictures come before variant ones and sort by position among
                         // themselves. Two variant pictures compare as equal, so the stable sort
                         // keeps their list order, on which previewOffer relies when it names the
                         // colours.
                         return a.main != b.main ? a.main : a.main && a.position < b.position;
                     });
    return pictures;
}

// The attribute list's "name:value" items (";"-closed in the Taobao Assistant kind,
// "，"-wrapped in the 商机助理 kind), the values of one name gathered in order.
std::vector<PreviewProperty> propertiesOf(std::string_view attributeList) {
    std::vector<PreviewProperty> properties;
    for (const std::string& piece : split(attributeList, ";")) {
        // Splitting by both separators serves either kind without asking which one it is.
        for (const std::string& item : split(piece, "，")) {
            const std::size_t colon = item.find(':');
            if (colon == std::string::npos || colon == 0) {
                continue;
            }
            const std::string name = item.substr(0, colon);
            const std::string value = item.substr(colon + 1);
            // A linear search keeps the names in order of first appearance: "a:1;b:2;a:3" gives a
            // with "1,3", then b with "2".
            auto known = properties.begin();
            while (known != properties.end() && known->name != name) {
                ++known;
            }
            if (known == properties.end()) {
                properties.push_back({name, value});
            } else {
                known->value += "," + value;
            }
        }
    }
    return properties;
}

// The 商机助理 SKU array's variants: their values, discount price (else price) and stock.
std::vector<SkuVariant> arrayVariants(std::string_view skuArray) {
    std::vector<SkuVariant> variants;
    const JsonLiteral literal(skuArray);
    for (const JsonNode& item : literal.root().items()) {
        SkuVariant variant;
        // The first non-empty value fills firstValue; what follows goes to secondValue.
        for (const auto& [fid, value] : item.member("specAttributes").members()) {
            (variant.firstValue.empty() ? variant.firstValue : variant.secondValue) = value.text();
        }
        variant.price = item.member("discountPrice").text();
        if (variant.price.empty()) {
            variant.price = item.member("price").text();
        }
        variant.stock = item.member("amountOnSale").text();
        variants.push_back(std::move(variant));
    }
    return variants;
}

}  // namespace

OfferPreview previewOffer(std::string_view offerId, RunInputs inputs,
                          const RecordFinishing& finishing, const std::function<bool()>& stopped) {
    OfferPreview preview;
    preview.kind = inputs.kind;
    preview.offerId = std::string(offerId);
    // Lives until the function returns, so the pictures can still be read below, and each return
    // path removes the folder.
    const TemporaryFolder folder;
    if (folder.path().empty()) {
        preview.reason = "无法建立临时图片文件夹";
        return preview;
    }
    inputs.pictureFolder = utf8Of(folder.path());
    OfferHarvest harvested = harvestOffer(offerId, inputs, standardPipeline(), stopped);
    preview.outcome = harvested.outcome;
    preview.reason = std::move(harvested.reason);
    // Without a harvested item only the kind, offer id, outcome and reason are filled in.
    if (harvested.outcome != OfferOutcome::Harvested) {
        return preview;
    }
    ItemWork& work = harvested.work;
    ItemRecord& item = work.item;
    // Must come before the record's fields are copied below, or the preview would show them
    // unfinished. An empty function is allowed and changes nothing.
    if (finishing) {
        finishing(item);
    }
    preview.missing = rowValueNames(harvested.missing);
    preview.title = item.title;
    preview.description = item.description;
    preview.mobileDescription = item.wireless_desc;
    preview.sourceCatId = item.sourceCatId;
    preview.properties = propertiesOf(item.attributeList);
    if (inputs.kind == PackageKind::Taobao) {
        preview.price = item.price;
        preview.cid = item.cid;
        preview.variants = pricedVariants(pageValuesOf(work, inputs.kind), inputs.wizard);
    } else {
        preview.priceTiers = priceTiersOf(item.priceRanges);
        preview.variants = arrayVariants(item.skuArray);
    }
    preview.pictures = picturesOf(item.picture, folder.path());
    // Property matching names a colour picture's value by its Taobao ids; the seller knows it
    // by the page's name. The colour pictures keep the page's order in the list.
    const std::vector<ColourPicture>& colours = pageValuesOf(work, inputs.kind).colourPictures;
    // Pairs the n-th variant picture with the n-th colour picture; with three variant pictures and
    // two colours, the third keeps the value from the picture list.
    std::size_t colour = 0;
    for (PreviewPicture& picture : preview.pictures) {
        if (!picture.main && colour < colours.size()) {
            picture.value = colours[colour++].value;
        }
    }
    return preview;
}

OfferPreviewer::~OfferPreviewer() {
    {
        // The lock has to be released before waitForAll, which takes the same non-recursive mutex.
        // Abandoning all tickets first lets the previews wind down together rather than one after
        // another.
        std::lock_guard lock(m_mutex);
        for (Job& job : m_jobs) {
            job.ticket->abandon();
        }
    }
    waitForAll();
}

std::shared_ptr<PreviewTicket> OfferPreviewer::start(std::string offerId, RunInputs inputs,
                                                     RecordFinishing finishing,
                                                     std::function<void(OfferPreview)> done) {
    reapFinished();
    auto ticket = std::make_shared<PreviewTicket>();
    // Shared by the thread and its Job, so the flag stays valid while the Job is moved about or
    // taken out of the list.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([ticket, finished, offerId = std::move(offerId), inputs = std::move(inputs),
                        finishing = std::move(finishing), done = std::move(done)]() mutable {
        {
            // Covers the transfers made on this thread, while the function passed to previewOffer
            // covers the gaps between stages; both ask the same ticket.
            const web::ScopedAbortCheck abortCheck([&ticket] { return ticket->abandoned(); });
            OfferPreview preview = previewOffer(offerId, std::move(inputs), finishing,
                                                [&ticket] { return ticket->abandoned(); });
            if (!ticket->abandoned() && done) {
                done(std::move(preview));
            }
        }
        *finished = true;
    });
    std::lock_guard lock(m_mutex);
    // The preview may have ended by now; its Job is still listed, because the thread has to be
    // joined either way.
    m_jobs.push_back({std::move(thread), ticket, std::move(finished)});
    return ticket;
}

// Takes the jobs out under the lock and joins them without it, so a callback may call start
// meanwhile; a preview started after the swap is not waited for. Must not be called from a
// preview's own callback, since a thread cannot join itself.
void OfferPreviewer::waitForAll() {
    std::vector<Job> jobs;
    {
        std::lock_guard lock(m_mutex);
        jobs.swap(m_jobs);
    }
    for (Job& job : jobs) {
        job.thread.join();
    }
}

// Joins only threads whose flag is set, which happens after their callback returned, so the joins
// are brief and start may be called from within a callback.
void OfferPreviewer::reapFinished() {
    std::vector<Job> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto job = m_jobs.begin(); job != m_jobs.end();) {
            if (*job->finished) {
                // The thread is moved out before the erase, because destroying a std::thread that
                // is still joinable ends the program.
                finished.push_back(std::move(*job));
                job = m_jobs.erase(job);
            } else {
                ++job;
            }
        }
    }
    for (Job& job : finished) {
        job.thread.join();
    }
}

}  // namespace quobix
