#include "collect/item_list_store.h"

#include <system_error>
#include <utility>

#include "base/atomic_file.h"
#include "collect/item_list.h"
#include "collect/item_list_file.h"

namespace quobix {

std::filesystem::path keptItemListPath(const std::filesystem::path& optionsDir) {
    return optionsDir / kKeptItemListName;
}

ItemListStore::ItemListStore(ItemList& list, std::filesystem::path file)
    : m_list(list), m_file(std::move(file)) {}

UserMessage ItemListStore::load() {
    std::lock_guard lock(m_mutex);
    std::error_code error;
    const auto status = std::filesystem::symlink_status(m_file, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return {};
    }
    const ItemListFileRead read = readItemListFile(m_file);
    if (status.type() != std::filesystem::file_type::regular ||
        read.status != ItemListFileRead::Status::Read) {
        m_keep = false;
        UserMessage message{kMessageKeptListUnreadable + m_file.string()};
        message.isError = true;
        return message;
    }
    m_list.replaceAll(read.itemRows());
    return {};
}

bool ItemListStore::save() {
    // The rows are taken under the store's lock, so two saves never write older rows last.
    std::lock_guard lock(m_mutex);
    if (!m_keep) {
        return false;
    }
    std::string bytes = itemListFileBytes(m_list.rows());
    if (m_savedKnown && bytes == m_saved) {
        return true;
    }
    if (!replaceFileContents(m_file, bytes)) {
        m_savedKnown = false;
        return false;
    }
    m_saved = std::move(bytes);
    m_savedKnown = true;
    return true;
}

}  // namespace quobix
