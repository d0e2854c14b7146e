#pragma once
// The road of one item through a worker: an ordered list of stages over the item's working
// state. The run calls the stages in order and checks for pause and stop between any two,
// so a new stage (SKUs, category mapping, attributes, description, pictures) is one more
// entry in standardPipeline() and the run itself does not change.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/detail_page_reader.h"
#include "harvest/picture_fetch.h"
#include "harvest/stored_picture.h"
#include "package/item_record.h"
#include "shell/hosts.h"
#include "shell/options.h"
#include "shell/wizard_options.h"
#include "web/fetch_pool.h"

namespace quobix {

class CategoryCatalog;
struct CategoryProperties;

// What every item of a run reads. Fixed when the run starts, except the options tab, whose
// changes reach the next item at once (each item takes a snapshot).
struct RunInputs {
    // Fixed for the run: one package never mixes the rows of both kinds.
    PackageKind kind = PackageKind::Taobao;
    Hosts hosts;
    WizardOptions wizard;
    // The maker's Brand-word list; empty until it has been fetched.
    std::vector<std::string> brandWords;
    const Options* options = nullptr;  // null: the default options
    // The package's picture folder, which exists when the run starts; "" stores no pictures.
    std::string pictureFolder;
    // The options folder: the property cache and the seller's Category table live there.
    std::filesystem::path optionsDir;
    // The Category table and the Property lists the run's items share (Taobao kind); null:
    // each item builds its own from the hosts and the options folder.
    std::shared_ptr<CategoryCatalog> categories;
};

// One item's working state, owned by the worker that handles it.
struct ItemWork {
    int workerNumber = 0;        // 1 to 5
    std::size_t itemNumber = 0;  // K, from 1
    std::size_t total = 0;       // T
    std::string page;            // the Detail page; stages read it and never change it
    // The page's values, read once by the first stage that asks (pageValuesOf).
    std::optional<DetailPageValues> pageValues;
    ItemRecord item;
    OptionsSnapshot options;
    // The Property list of the item's Taobao category with what is built over it, once a
    // stage has fetched it; title cleaning takes its brand names.
    std::shared_ptr<const CategoryProperties> categoryProperties;
    // The 1688 posting form's answer for the item's category (商机助理 kind), with the SPU
    // answers appended; "" until a stage has requested it.
    std::string featureDefinitionPage;
    // The pictures the description's image-tag pass stored, in storing order; empty while
    // description pictures are not downloaded. The mobile description is built from them.
    std::vector<StoredPicture> descriptionPictures;
    // The time stamp in the item's last picture name (picture_names.h).
    std::int64_t lastPictureStamp = 0;
    // The worker's pool for downloads side by side; null downloads one after another.
    web::FetchPool* fetchPool = nullptr;
    // The colour and main pictures, handed to the pool once the page is read, stored at
    // their steps.
    PendingPictures colourPictures;
    PendingPictures mainPictures;
    // Appends one Run log line (the time stamp and CR LF are added).
    std::function<void(std::string_view message)> log;
};

struct PipelineStage {
    std::string_view name;
    std::function<void(ItemWork&, const RunInputs&)> run;
};
using ItemPipeline = std::vector<PipelineStage>;

// The stages in the order every item passes them: basic values and title decoding (after
// which the colour and main pictures start coming in), the kind's mapping stages (Taobao
// kind: category, SKU list and price, colour pictures, attribute matching; 商机助理 kind:
// the 1688 feature matching, then the SKU array and pictures), the basic-values-done line,
// description, description pictures, mobile description, hidden source link, main pictures,
// title cleaning.
ItemPipeline standardPipeline();

// The Detail page's values, read on the first call for the item.
const DetailPageValues& pageValuesOf(ItemWork& work, PackageKind kind);

// The stages themselves, for pipelines that tests assemble.
void basicValuesStage(ItemWork& work, const RunInputs& inputs);
void basicValuesDoneStage(ItemWork& work, const RunInputs& inputs);
// The description fetched from the page's description address, with its two log lines.
void descriptionStage(ItemWork& work, const RunInputs& inputs);
// wireless_desc from descriptionPictures, after the description pictures are stored.
void mobileDescriptionStage(ItemWork& work, const RunInputs& inputs);
// The hidden link to the source offer appended to the description, when the wizard asks.
void hiddenSourceLinkStage(ItemWork& work, const RunInputs& inputs);
void titleCleaningStage(ItemWork& work, const RunInputs& inputs);

// The worker's Run log messages (without time stamp and line end). N is the worker number,
// K the item number, T the total, NAME the item row's name.
std::string itemTakenMessage(int worker, std::size_t item, std::size_t total,
                             std::string_view name);
std::string securityCheckMessage(int worker);
std::string basicValuesMessage(int worker, std::size_t item, std::size_t total);
std::string basicValuesDoneMessage(int worker, std::size_t item, std::size_t total);
std::string itemDoneMessage(int worker, std::size_t item, std::size_t total);
// The item fails without its page; `reason` says why the page did not come.
// Why an item gave no row, in a few words for the seller.
inline constexpr std::string_view kFailedSecurityCheck = "遇到安全验证";
inline constexpr std::string_view kFailedNoTitle = "详情页上没有宝贝标题";
std::string detailPageFailedReason(std::string_view transferFailure);
// The detail page answered with an error status (404: the offer is gone).
std::string detailPageStatusReason(int status);
// The line after a failed item's done line, naming why it failed.
std::string itemFailedMessage(int worker, std::size_t item, std::size_t total,
                              std::string_view reason);
std::string descriptionStartMessage(int worker, std::size_t item, std::size_t total);
std::string descriptionDoneMessage(int worker, std::size_t item, std::size_t total);

}  // namespace quobix
