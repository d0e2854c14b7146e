#include "session/item_rows.h"

#include "collect/item_list_file.h"
#include "collect/item_list_store.h"
#include "collect/spreadsheet_view.h"

namespace quobix {

Result<ItemListFileDone> exportListFile(const ItemList& list, const std::filesystem::path& file) {
    return exportItemList(list, file);
}

Result<ItemListFileDone> importListFile(ItemList& list, const std::filesystem::path& file,
                                        ItemList::Import how, ItemList::RemovedRows* undo) {
    return importItemList(list, file, how, undo);
}

SpreadsheetResult writeListSpreadsheet(const std::vector<ItemRow>& rows,
                                       const std::filesystem::path& folder) {
    return writeSpreadsheetView(rows, folder);
}

KeptItemList::KeptItemList(ItemList& list, const std::filesystem::path& optionsDir)
    : m_store(std::make_unique<ItemListStore>(list, keptItemListPath(optionsDir))) {}

KeptItemList::~KeptItemList() = default;

Status KeptItemList::load() {
    return m_store->load();
}

Status KeptItemList::save() {
    return m_store->save();
}

}  // namespace quobix
