#pragma once
// The desktop program's Item list kept in the options folder, so that closing the program,
// a crash or a power cut does not lose the collected rows: read at start, written whole
// (never half a file) after the list changes. The file has the Item list file's layout.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"

namespace quobix {

class ItemList;

inline constexpr const char* kKeptItemListName = "items.txt";

// options folder / "items.txt".
std::filesystem::path keptItemListPath(const std::filesystem::path& optionsDir);

// The message when the kept list is there but cannot be read; the file name follows.
inline constexpr const char* kMessageKeptListUnreadable =
    "保存的宝贝列表读不出来，本次的宝贝列表不会保存，原文件保持不变：";

// The message when the kept list is in use by another command (a harvest over it) and is
// not written now; the file name follows.
inline constexpr const char* kMessageKeptListBusy =
    "保存的宝贝列表正被另一个程序使用，稍后再保存：";

// Safe from any thread.
class ItemListStore {
public:
    ItemListStore(ItemList& list, std::filesystem::path file);
    ItemListStore(const ItemListStore&) = delete;
    ItemListStore& operator=(const ItemListStore&) = delete;

    // Start-up: the kept rows become the list's rows (no file: the list stays empty). A file
    // that is there but cannot be read as a list (a folder, a link, no permission, too large)
    // is never written over: the list is then not kept, and the failure says so to the
    // seller (kMessageKeptListUnreadable and the file), with the kind of what went wrong.
    Status load();

    // Writes the list's rows now, unless they are what the file holds already. Fails as
    // Unwritable when the file could not be written or another command holds it (FileLock),
    // with the kind load() met when it is not to be written over.
    Status save();

    const std::filesystem::path& file() const { return m_file; }

private:
    ItemList& m_list;
    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::optional<Failure> m_notKept;  // why the file is not to be written over
    std::string m_saved;               // the bytes the file holds, as far as this store knows
    bool m_savedKnown = false;
};

}  // namespace quobix
