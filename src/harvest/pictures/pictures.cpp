#include "harvest/pictures/pictures.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "base/atomic_file.h"
#include "base/path_text.h"
#include "harvest/item/pending_fetches.h"
#include "harvest/pictures/picture_content.h"
#include "harvest/pictures/picture_names.h"
#include "store/picture_store.h"
#include "text/pattern.h"
#include "text/strings.h"
#include "web/page_request.h"
#include "web/picture_request.h"
#include "web/time_limited_request.h"
#include "web/transfer_abort.h"
#include "web/url_reader.h"

namespace quobix {
namespace {

// The first quoted value starting with "http" in an image tag; the quote may follow "<IMG "
// directly, and a tag with a line break right after "<IMG " is not read.
constexpr std::string_view kImageTagPattern = R"re(<IMG (?:.[^>]*?)??"(http.*?)".*?>)re";
constexpr std::string_view kBackgroundPattern = R"re(background="(http.*?)")re";

// Why an answer without a failure still gives no picture.
constexpr std::string_view kEmptyPicture = "图片是空的";

enum class PictureName {
    // A main or colour picture's: a digest over a time stamp, which no earlier write used.
    Fresh,
    // A description picture's: the digest of its address, which comes again.
    OfAddress,
};

// Writes a picture file (its folder made when missing) and counts it among the item's
// stored files. False when it cannot be written: the Run log says why, and the caller leaves
// the picture unreferenced. A write that fails for lack of space marks the item, whose run
// then stops (ItemWork::noSpaceLeft).
bool storePicture(const std::string& path, std::string_view bytes,
                  const std::filesystem::path& keptFile, ItemWork& work,
                  PictureName name = PictureName::Fresh, bool itemOwnsFile = true) {
    const std::filesystem::path file = pathOfUtf8(path);
    // Synced once for the whole item, by picturesDurableStage. A picture the store keeps
    // becomes another name of the store's file, not a second copy of its bytes.
    const Status written = name == PictureName::Fresh
                               ? writeFreshFile(file, bytes, Durability::Deferred, keptFile)
                               : replaceFileContentsDeferred(file, bytes, keptFile);
    if (written) {
        if (itemOwnsFile) {
            work.storedFiles.push_back(path);
        }
        work.unsyncedFiles.push_back(file);
        return true;
    }
    const std::string& why = written.failure().message;
    if (work.log) {
        work.log(workerLabel(work.position.worker) + "  无法写入图片 " + path + "：" + why);
    }
    if (written.failure().kind == FailureKind::NoSpace && !work.noSpaceLeft) {
        work.noSpaceLeft = true;
        work.failure = std::string(kNoSpaceLeft) + "，图片写不进去（" + why + "）";
    }
    return false;
}

// A picture as a transfer left it: whole, or why there is none.
FetchedPicture pictureOf(PictureAnswer answer) {
    if (answer.failure) {
        return {{}, answer.failure->message, {}};
    }
    if (answer.body.empty()) {
        return {{}, std::string(kEmptyPicture), {}};
    }
    return {std::move(answer.body), {}, std::move(answer.keptFile)};
}

// Header lines as the page request takes them, joined by CR LF.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        if (!joined.empty()) {
            joined += "\r\n";
        }
        joined += line;
    }
    return joined;
}

// The first request for each picture goes through the run's store (none: straight to the
// host), with the store's conditional lines added to the engine's own.
using Engine = PictureAnswer (*)(std::string_view url, const std::vector<std::string>& lines);

PictureAnswer throughStore(const std::shared_ptr<PictureStore>& store, std::string_view url,
                           Engine engine) {
    return fetchThroughStore(
        store.get(), url,
        [url, engine](const std::vector<std::string>& lines) { return engine(url, lines); });
}

// Every picture request is bounded by the pictures' time limit.
PictureAnswer pageGet(std::string_view url, const std::vector<std::string>& lines) {
    web::PageRequest request;
    request.url = std::string(url);
    request.kind = web::RequestKind::Picture;
    request.extraHeaders = joinLines(lines);
    std::string body = web::fetch(request);
    const int status = web::statusOf(request.responseHeaders);
    return {status, std::move(request.responseHeaders), std::move(body),
            std::move(request.failure)};
}

// The main pictures' request: the plain URL reader.
PictureAnswer urlReaderGet(std::string_view url, const std::vector<std::string>& lines) {
    web::UrlContent content = web::readUrlContent(url, lines);
    return {content.status, std::move(content.headerLines), std::move(content.body),
            std::move(content.failure)};
}

PictureAnswer pictureRequestGet(std::string_view url, const std::vector<std::string>& lines) {
    web::PictureRequest request;
    request.url = std::string(url);
    request.extraHeaders = lines;
    std::string body = web::fetch(request);
    return {request.status, std::move(request.responseHeaders), std::move(body),
            std::move(request.failure)};
}

// The colour pictures' fetch: the page request.
PendingPictures::Fetch colourPictureGet(std::shared_ptr<PictureStore> store) {
    return [store = std::move(store)](std::string_view url) {
        return pictureOf(throughStore(store, url, pageGet));
    };
}

// The main pictures' fetch: the plain URL reader.
PendingPictures::Fetch mainPictureGet(std::shared_ptr<PictureStore> store) {
    return [store = std::move(store)](std::string_view url) {
        return pictureOf(throughStore(store, url, urlReaderGet));
    };
}

std::string timeLimitedGet(std::string_view url) {
    web::TimeLimitedRequest request;
    request.url = std::string(url);
    request.kind = web::RequestKind::Picture;
    return web::fetch(request);
}

std::string pictureGet(std::string_view url) {
    return pictureRequestGet(url, {}).body;
}

// The pictures of a step were fetched while a stop came: they are not stored, since the item
// is dropped anyway. (The check holds a paused worker here until it may go on.)
bool stoppedWhileFetching() {
    return web::transferShouldStop();
}

// ---- description pictures ----

enum class DescriptionPass { ImageTags, Backgrounds };

// Content of an unknown type (or a TIFF, which the importer does not show) is fetched once
// more through the time-limited request: a name with a type longer than three letters.
// WebP pictures are of a known type.
bool wantsSecondFetch(std::string_view type) {
    return type.size() > 3 && type != "webp";
}

// The type and name of the content held, with the second fetch when its type asks for it.
void nameFetched(FetchedDescriptionPicture& fetch, std::string_view address,
                 const std::string& url) {
    std::string type = pictureType(fetch.bytes);
    if (wantsSecondFetch(type)) {
        fetch.bytes = timeLimitedGet(url);
        fetch.keptFile.clear();
        type = pictureType(fetch.bytes);
    }
    fetch.name = descriptionPictureName(address, type);
}

// The whole chain for one picture: the pass's first request (through the store), then, for
// bad content, the picture request (each with its time-limited second try for an unknown
// type).
FetchedDescriptionPicture fetchDescriptionPicture(const std::shared_ptr<PictureStore>& store,
                                                  std::string_view address, DescriptionPass pass) {
    const std::string url = replaceAll(address, "amp;", "");
    FetchedDescriptionPicture fetch;
    PictureAnswer answer =
        throughStore(store, url, pass == DescriptionPass::ImageTags ? pageGet : pictureRequestGet);
    fetch.bytes = std::move(answer.body);
    fetch.keptFile = std::move(answer.keptFile);
    nameFetched(fetch, address, url);
    fetch.countedBytes = fetch.bytes.size();
    if (isBadPictureContent(fetch.bytes)) {
        fetch.retried = true;
        fetch.bytes = pictureGet(url);
        fetch.keptFile.clear();
        nameFetched(fetch, address, url);
    }
    return fetch;
}

// The folder for the item's description pictures; made by the first picture stored in it.
std::string descriptionFolder(const ItemWork& work, const RunInputs& inputs) {
    return joinPath(inputs.pictureFolder,
                    descriptionFolderName(work.item.title, work.item.offerId));
}

// The picture addresses of one pass in the description, as written, in order.
std::vector<std::string> passAddresses(std::string_view description, DescriptionPass pass) {
    std::vector<std::string> addresses;
    for (const Match& match :
         patternSearch(description, pass == DescriptionPass::ImageTags ? kImageTagPattern
                                                                       : kBackgroundPattern)) {
        addresses.push_back(match.group(1));
    }
    return addresses;
}

using PassFetches = PendingFetches<FetchedDescriptionPicture>;

PassFetches startPass(web::FetchPool* pool, const std::shared_ptr<PictureStore>& store,
                      std::string_view description, DescriptionPass pass) {
    return {pool, passAddresses(description, pass), [store, pass](std::string_view address) {
                return fetchDescriptionPicture(store, address, pass);
            }};
}

// The pass's fetches started with the description, when they are the ones the description
// holds now; else they are started now.
PassFetches passFetches(const PassFetches& started, web::FetchPool* pool,
                        const std::shared_ptr<PictureStore>& store, std::string_view description,
                        DescriptionPass pass) {
    if (started.started() && started.addresses() == passAddresses(description, pass)) {
        return started;
    }
    return startPass(pool, store, description, pass);
}

// Stores the pass's pictures and rewrites the description, picture by picture in order, as
// if each had been fetched after the one before.
void storePass(ItemWork& work, const RunInputs& inputs, DescriptionPass pass,
               const PassFetches& fetches) {
    if (fetches.addresses().empty()) {
        return;
    }
    const std::string folder = descriptionFolder(work, inputs);
    const std::vector<FetchedDescriptionPicture>& results = fetches.contents();
    if (stoppedWhileFetching()) {
        return;
    }
    const std::string worker = workerLabel(work.position.worker);
    const std::string item = itemPosition(work.position.item, work.position.total);
    const std::size_t count = fetches.addresses().size();
    std::uintmax_t runningTotal = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& address = fetches.addresses()[i];
        const FetchedDescriptionPicture& fetch = results[i];
        const std::string picture = itemPosition(i + 1, count);
        if (work.log) {
            work.log(worker + "  正在下载第:" + item + " 个宝贝 描述图片 " + picture);
        }
        if (pass == DescriptionPass::ImageTags) {
            runningTotal += fetch.countedBytes;
        }
        if (fetch.retried && work.log) {
            work.log(worker + "  第:" + item + " 个宝贝 描述图片 字节集为0 正在重新下载 " +
                     picture);
        }
        if (isBadPictureContent(fetch.bytes)) {
            work.item.description = replaceAllIgnoreCase(work.item.description, address, "");
            if (pass == DescriptionPass::Backgrounds && work.log) {
                work.log(worker + "  第:" + item +
                         " 个宝贝 描述图片 字节集为0 重新下载失败===已经删除图片 " + picture);
            }
            continue;
        }
        const std::string path = joinPath(folder, fetch.name);
        // Two items of one title share their description pictures' folder, and the same
        // address gives the same file: one the item found already stored is not its own to
        // take away again.
        std::error_code error;
        const bool itemOwnsFile = !std::filesystem::exists(pathOfUtf8(path), error);
        if (!storePicture(path, fetch.bytes, fetch.keptFile, work, PictureName::OfAddress,
                          itemOwnsFile)) {
            // A description never points at a file that is not there.
            work.item.description = replaceAllIgnoreCase(work.item.description, address, "");
            if (work.log) {
                work.log(worker + "  第:" + item + " 个宝贝 描述图片 写入失败===已经删除图片 " +
                         picture);
            }
            if (work.noSpaceLeft) {
                return;
            }
            continue;
        }
        work.item.description = replaceAllIgnoreCase(
            work.item.description, address,
            descriptionPictureAddress(path, inputs.pictureFolder, work.options.pictureAddressRoot));
        if (pass == DescriptionPass::ImageTags) {
            work.descriptionPictures.push_back({path, fetch.bytes.size(), runningTotal});
        }
    }
}

}  // namespace

namespace {

std::vector<std::string> colourPictureAddresses(ItemWork& work, const RunInputs& inputs) {
    const std::vector<ColourPicture>& pictures = pageValuesOf(work, inputs.kind).colourPictures;
    std::vector<std::string> addresses;
    addresses.reserve(std::min(pictures.size(), kMaxColourPictures));
    for (const ColourPicture& picture : pictures) {
        if (addresses.size() == kMaxColourPictures) {
            break;
        }
        addresses.push_back(picture.address);
    }
    return addresses;
}

std::vector<std::string> mainPictureAddresses(ItemWork& work, const RunInputs& inputs) {
    std::vector<std::string> addresses = pageValuesOf(work, inputs.kind).mainPictureAddresses;
    addresses.resize(std::min(addresses.size(), inputs.kind == PackageKind::Taobao
                                                    ? kTaobaoMainPictures
                                                    : kAlibabaMainPictures));
    return addresses;
}

}  // namespace

void fetchPicturesStage(ItemWork& work, const RunInputs& inputs) {
    if (inputs.pictureFolder.empty()) {
        return;
    }
    if (inputs.kind == PackageKind::Taobao) {
        work.colourPictures = PendingPictures(work.fetchPool, colourPictureAddresses(work, inputs),
                                              colourPictureGet(inputs.pictureStore));
    }
    work.mainPictures = PendingPictures(work.fetchPool, mainPictureAddresses(work, inputs),
                                        mainPictureGet(inputs.pictureStore));
}

void colourPicturesStage(ItemWork& work, const RunInputs& inputs) {
    if (inputs.kind != PackageKind::Taobao || inputs.pictureFolder.empty()) {
        return;
    }
    if (!work.colourPictures.started()) {
        work.colourPictures = PendingPictures(work.fetchPool, colourPictureAddresses(work, inputs),
                                              colourPictureGet(inputs.pictureStore));
    }
    const std::vector<ColourPicture>& pictures = pageValuesOf(work, inputs.kind).colourPictures;
    const std::vector<FetchedPicture>& contents = work.colourPictures.contents();
    if (stoppedWhileFetching()) {
        return;
    }
    const std::string worker = workerLabel(work.position.worker);
    const std::size_t count = contents.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string picture = itemPosition(i + 1, count);
        if (work.log) {
            work.log(worker + "  正在下载 第：" + picture + "  张 销售属性图片数据... ");
        }
        // A picture that did not come whole, or cannot be written, is left out of the list:
        // the importer would show an empty or broken picture for the colour.
        if (!contents[i].failure.empty()) {
            if (work.log) {
                work.log(worker + "  第：" + picture + "  张 销售属性图片没有下载成功（" +
                         contents[i].failure + "），不写入图片列表");
            }
            continue;
        }
        const std::string name =
            itemDigestName(work.item.title, work.item.offerId, work.lastPictureStamp);
        if (!storePicture(joinPath(inputs.pictureFolder,
                                   name + std::string(pictureFileExtension(PackageKind::Taobao))),
                          contents[i].bytes, contents[i].keptFile, work)) {
            if (work.noSpaceLeft) {
                return;
            }
            continue;
        }
        work.item.picture += name + ":2:0:" + pictures[i].value + "|;";
    }
    if (pictures.size() > count && work.log) {
        work.log(worker + "  销售属性图片共 " + std::to_string(pictures.size()) + " 张，只下载前 " +
                 std::to_string(count) + " 张，其余 " + std::to_string(pictures.size() - count) +
                 " 张不下载");
    }
    if (work.log) {
        work.log(worker + "  下载完毕 第：" +
                 itemPosition(work.position.item, work.position.total) +
                 "  个宝贝   销售属性图片数据！");
    }
}

void mainPicturesStage(ItemWork& work, const RunInputs& inputs) {
    if (inputs.pictureFolder.empty()) {
        return;
    }
    const std::string item = itemPosition(work.position.item, work.position.total);
    if (work.log) {
        work.log("  开始下载 第：" + item + "  个宝贝   宝贝主图数据！");
    }
    if (!work.mainPictures.started()) {
        work.mainPictures = PendingPictures(work.fetchPool, mainPictureAddresses(work, inputs),
                                            mainPictureGet(inputs.pictureStore));
    }
    const std::vector<FetchedPicture>& contents = work.mainPictures.contents();
    if (stoppedWhileFetching()) {
        return;
    }
    const std::string_view extension = pictureFileExtension(inputs.kind);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        if (work.log) {
            work.log("  正在下载 第：" + std::to_string(i + 1) + "  张 宝贝主图数据... ");
        }
        // The main pictures are the item's face: one that cannot be had fails the item, so
        // no row ever names a picture file that is empty, cut short or missing.
        if (!contents[i].failure.empty()) {
            work.failure = mainPictureFailedReason(i + 1, contents[i].failure);
            return;
        }
        const std::string name =
            itemDigestName(work.item.title, work.item.offerId, work.lastPictureStamp);
        if (!storePicture(joinPath(inputs.pictureFolder, name + std::string(extension)),
                          contents[i].bytes, contents[i].keptFile, work)) {
            if (!work.failure) {
                work.failure = mainPictureFailedReason(i + 1, "无法写入文件");
            }
            return;
        }
        work.item.picture.insert(0, name + ":1:" + std::to_string(i) + ":|;");
    }
    if (work.log) {
        work.log("  下载完毕 第：" + item + "  个宝贝   宝贝主图数据！");
    }
    if (inputs.wizard.swapPictures1And3) {
        work.item.picture = swapMainPictures1And3(std::move(work.item.picture));
    }
}

void picturesDurableStage(ItemWork& work, const RunInputs&) {
    const Status synced = syncWrittenFiles(work.unsyncedFiles);
    work.unsyncedFiles.clear();
    if (synced) {
        return;
    }
    const Failure& why = synced.failure();
    if (why.kind == FailureKind::NoSpace) {
        work.noSpaceLeft = true;
        work.failure = std::string(kNoSpaceLeft) + "，图片写不进去（" + why.message + "）";
    } else {
        work.failure = "图片无法写入磁盘（" + why.message + "）";
    }
}

void removeStoredPictures(ItemWork& work, const RunInputs& inputs) {
    std::error_code error;
    for (const std::string& path : work.storedFiles) {
        const std::filesystem::path file = pathOfUtf8(path);
        std::filesystem::remove(file, error);
        // A description picture's folder goes with its last picture; a folder that still
        // holds anything stays (remove takes only an empty one).
        const std::filesystem::path folder = file.parent_path();
        if (folder != pathOfUtf8(inputs.pictureFolder)) {
            std::filesystem::remove(folder, error);
        }
    }
    work.storedFiles.clear();
}

bool storesDescriptionPictures(const ItemWork& work, const RunInputs& inputs) {
    return work.options.downloadDescriptionPictures && !inputs.pictureFolder.empty();
}

DescriptionPictureFetches startDescriptionPictureFetches(web::FetchPool* pool,
                                                         const std::shared_ptr<PictureStore>& store,
                                                         std::string_view description) {
    // The background pass reads the description as the image-tag pass leaves it. Its pictures
    // are fetched beside the image-tag pass's all the same, and the fetches are used when
    // that pass left the background addresses as they were (it always does, unless an
    // image address is part of a background address).
    return {startPass(pool, store, description, DescriptionPass::ImageTags),
            startPass(pool, store, description, DescriptionPass::Backgrounds)};
}

void descriptionPicturesStage(ItemWork& work, const RunInputs& inputs) {
    if (!storesDescriptionPictures(work, inputs)) {
        return;
    }
    DescriptionPictureFetches& started = work.descriptionPictureFetches;
    if (!started.imageTags.started()) {
        started = startDescriptionPictureFetches(work.fetchPool, inputs.pictureStore,
                                                 work.item.description);
    }
    storePass(work, inputs, DescriptionPass::ImageTags,
              passFetches(started.imageTags, work.fetchPool, inputs.pictureStore,
                          work.item.description, DescriptionPass::ImageTags));
    if (work.noSpaceLeft) {
        return;
    }
    storePass(work, inputs, DescriptionPass::Backgrounds,
              passFetches(started.backgrounds, work.fetchPool, inputs.pictureStore,
                          work.item.description, DescriptionPass::Backgrounds));
}

std::string swapMainPictures1And3(std::string pictureList) {
    if (pictureList.find(":1:2") == std::string::npos) {
        return pictureList;
    }
    pictureList = replaceAll(pictureList, ":1:2", "###");
    pictureList = replaceAll(pictureList, ":1:0", ":1:2");
    return replaceAll(pictureList, "###", ":1:0");
}

}  // namespace quobix
