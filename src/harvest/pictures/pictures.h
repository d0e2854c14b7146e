#pragma once
// An item's pictures on disk: the colour pictures of its variants, its main pictures and
// the pictures of its description, each stored in the package's picture folder under the
// name the picture column (or the rewritten description) refers to. The stored bytes are
// exactly the bytes that came.
//
// The downloads of one step run side by side on the worker's fetch pool; the files, the
// picture list, the description and the log lines are then put together in page order, so
// they read exactly as if each picture had been fetched after the one before.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "harvest/item/item_work.h"

namespace quobix {

// The run's download threads, shared by its five workers: the downloads in flight at once,
// and so the most connections the pictures and descriptions hold to one host. Five pictured
// items want about 20 each at the moment their pages have been read, and not all at that
// moment: a worker is never held below what its item can start. Browsers hold six per host
// for one page; a picture host serving many sellers' tools takes this many from one client.
inline constexpr std::size_t kRunDownloadThreads = 32;

// The colour pictures an item keeps at most: an offer with thousands of colour values would
// hold its worker for many minutes and fill the picture folder; the rest are left out, with
// one Run log line.
inline constexpr std::size_t kMaxColourPictures = 100;

// The main pictures an item keeps, per package kind.
inline constexpr std::size_t kTaobaoMainPictures = 6;
inline constexpr std::size_t kAlibabaMainPictures = 5;

// The colour pictures (Taobao Assistant kind), at most kMaxColourPictures: one
// "NAME:2:0:VALUE|;" entry per stored picture appended to the picture list, in page order. A
// picture that did not come whole (failed, cut short, empty) or cannot be written is left
// out, with a Run log line. Fetches them itself when fetchPicturesStage has not.
void colourPicturesStage(ItemWork& work, const RunInputs& inputs);

// Hands the fetches of the colour pictures, then of the main pictures, to the worker's pool
// as soon as the page is read, so they come in while the other steps run; the two stages
// below store them.
void fetchPicturesStage(ItemWork& work, const RunInputs& inputs);

// The main pictures: at most kTaobaoMainPictures (kAlibabaMainPictures) in page order, each
// entry "NAME:1:POSITION:|;" put in front of the picture list; then the swap of pictures 1
// and 3 when the wizard asks for it. A main picture that did not come whole (failed, cut
// short, empty) or cannot be written fails the item (work.failure). Fetches them itself when
// fetchPicturesStage has not.
void mainPicturesStage(ItemWork& work, const RunInputs& inputs);

// The options tab asks for description pictures, and the run stores pictures.
bool storesDescriptionPictures(const ItemWork& work, const RunInputs& inputs);

// Hands the fetches of the description's pictures, both passes, to the pool (without one:
// fetches them now); descriptionPicturesStage stores them. Safe from a job of that pool.
DescriptionPictureFetches startDescriptionPictureFetches(web::FetchPool* pool,
                                                         const std::shared_ptr<PictureStore>& store,
                                                         std::string_view description);

// When the options tab asks for description pictures: the image-tag pass and the background
// pass over the description, which then points at the stored files; the image-tag pass's
// pictures become work.descriptionPictures. A picture that cannot be written is cut from the
// description as one that cannot be had. The fetches started with the description are used
// while they match the description's addresses; else they are started here.
//
// Every picture file goes into its folder as a whole file (the folder is made by the first
// picture stored in it) and joins work.storedFiles; a write that fails for lack of space sets
// work.noSpaceLeft and ends the stage.
void descriptionPicturesStage(ItemWork& work, const RunInputs& inputs);

// Puts every picture file the item wrote (work.unsyncedFiles) on disk, in one sync: the last
// step before the item's row, which the run's journal may record as done. Files the disk
// could not take fail the item; for lack of space they stop the run (work.noSpaceLeft).
void picturesDurableStage(ItemWork& work, const RunInputs& inputs);

// Removes the picture files the item stored (work.storedFiles), for an item that gives no
// row, and a description folder left empty by that.
void removeStoredPictures(ItemWork& work, const RunInputs& inputs);

// The first and third main pictures change places in the picture list (its ":1:0" and ":1:2"
// entries); a list without a third main picture stays as it is.
std::string swapMainPictures1And3(std::string pictureList);

}  // namespace quobix
