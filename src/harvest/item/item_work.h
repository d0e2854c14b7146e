#pragma once
// One item's working state as it passes the pipeline, and what every item of a run reads.
// Each stage is a function over the two; the run calls them in order and checks for pause
// and stop between any two.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/item/pending_fetches.h"
#include "harvest/item/run_log_lines.h"
#include "harvest/item/stored_picture.h"
#include "harvest/page/detail_page_reader.h"
#include "package/item_record.h"
#include "shell/hosts.h"
#include "shell/options.h"
#include "shell/wizard_options.h"
#include "web/fetch_pool.h"

namespace quobix {

class CategoryCatalog;
struct CategoryProperties;
class PictureStore;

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
    // The package's picture folder, made by the first picture stored; "" stores no pictures.
    std::string pictureFolder;
    // The options folder: the property cache and the seller's Category table live there.
    std::filesystem::path optionsDir;
    // The Category table and the Property lists the run's items share (Taobao kind); null:
    // each item builds its own from the hosts and the options folder.
    std::shared_ptr<CategoryCatalog> categories;
    // Where the run's pictures are kept for conditional requests the next time they are
    // fetched (picture_store.h); null: every picture is downloaded whole.
    std::shared_ptr<PictureStore> pictureStore;
};

// One item's working state, owned by the worker that handles it.
struct ItemWork {
    ItemPosition position;  // worker N, item K (from 1) of T
    std::string page;       // the Detail page; stages read it and never change it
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
    // The description, handed to the pool once the page is read so that it comes in beside
    // the mapping steps; read at the description step.
    PendingFetches<FetchedDescription> description;
    // The description pictures' fetches, started as soon as the description came; stored at
    // the description pictures' step.
    DescriptionPictureFetches descriptionPictureFetches;
    // Appends one Run log line (the time stamp and CR LF are added).
    std::function<void(std::string_view message)> log;
    // The picture files stored for the item so far; they go again when the item gives no row.
    std::vector<std::string> storedFiles;
    // The picture files written for the item and not yet synced to disk (its own and those it
    // shares with an item of the same title).
    std::vector<std::filesystem::path> unsyncedFiles;
    // Set by a stage when the item must give no row (a main picture that could not be had, a
    // page cut short): why, in a few words for the seller. The item ends after that stage.
    std::optional<std::string> failure;
    // Set with `failure` when a file of the item could not be written for lack of space: no
    // later item could store its files either, so the run stops and packages what is done.
    bool noSpaceLeft = false;
};

struct PipelineStage {
    std::string_view name;
    std::function<void(ItemWork&, const RunInputs&)> run;
};
using ItemPipeline = std::vector<PipelineStage>;

// The Detail page's values, read on the first call for the item.
const DetailPageValues& pageValuesOf(ItemWork& work, PackageKind kind);

}  // namespace quobix
