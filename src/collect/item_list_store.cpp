#include "collect/item_list_store.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "base/atomic_file.h"
#include "base/file_lock.h"
#include "base/path_text.h"
#include "collect/item_list.h"
#include "collect/item_list_file.h"

namespace quobix {

std::filesystem::path keptItemListPath(const std::filesystem::path& optionsDir) {
    return optionsDir / kKeptItemListName;
}

ItemListStore::ItemListStore(ItemList& list, std::filesystem::path file)
    : m_list(list), m_file(std::move(file)) {}

Status ItemListStore::load() {
    std::lock_guard lock(m_mutex);
    std::error_code error;
    const auto status = std::filesystem::symlink_status(m_file, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return Done{};
    }
    Result<ItemListFileRead> read = readItemListFile(m_file);
    if (status.type() != std::filesystem::file_type::regular || !read) {
        // A link is not followed: the file it leads to is not the kept list's to replace.
        m_notKept = Failure{read ? FailureKind::Unreadable : read.failure().kind,
                            kMessageKeptListUnreadable + utf8Of(m_file)};
        return *m_notKept;
    }
    m_list.replaceAll(read->itemRows());
    return Done{};
}

Status ItemListStore::save() {
    // The rows are taken under the store's lock, so two saves never write older rows last.
    std::lock_guard lock(m_mutex);
    if (m_notKept) {
        return *m_notKept;
    }
    std::string bytes = itemListFileBytes(m_list.rows());
    if (m_savedKnown && bytes == m_saved) {
        return Done{};
    }
    // A command line harvest over the kept list holds it until it has written back what it
    // left; the rows are written with the next change once it is through.
    const Result<FileLock> fileLock = FileLock::acquire(m_file, std::chrono::milliseconds(0));
    if (!fileLock) {
        m_savedKnown = false;
        if (fileLock.failure().kind != FailureKind::Unwritable) {
            return Failure{FailureKind::Unwritable, fileLock.failure().message};
        }
        return Failure{FailureKind::Unwritable, kMessageKeptListBusy + utf8Of(m_file)};
    }
    if (Status written = replaceFileContents(m_file, bytes); !written) {
        m_savedKnown = false;
        return written;
    }
    m_saved = std::move(bytes);
    m_savedKnown = true;
    return Done{};
}

}  // namespace quobix
