#pragma once
// The Item list as the front ends show and edit it: its rows and the model that holds them
// (the list panel edits it, a run locks it), and the list commands: the export and import of
// a list file, the spreadsheet view, and the list the desktop program keeps between its runs.
// The work lives in collect/; the front ends call it here.

#include <filesystem>
#include <memory>
#include <vector>

#include "base/result.h"
#include "collect/item_list.h"          // IWYU pragma: export
#include "collect/item_list_results.h"  // IWYU pragma: export

namespace quobix {

class ItemListStore;

// "导出列表", after the save dialog: the list written to `file` (exportItemList).
Result<ItemListFileDone> exportListFile(const ItemList& list, const std::filesystem::path& file);

// "导入列表", after the open dialog: the rows of `file` in place of the list's or after them
// (importItemList); `undo`, when given, gets what ItemList::putBack needs to take it back.
Result<ItemListFileDone> importListFile(ItemList& list, const std::filesystem::path& file,
                                        ItemList::Import how = ItemList::Import::Replace,
                                        ItemList::RemovedRows* undo = nullptr);

// "用EXCEL打开宝贝列表": the rows as temp.xlsx in `folder`, for the front end to open
// (writeSpreadsheetView).
SpreadsheetResult writeListSpreadsheet(const std::vector<ItemRow>& rows,
                                       const std::filesystem::path& folder);

// The list the desktop program keeps in the options folder between its runs
// (item_list_store.h): loaded at start, written after each change.
class KeptItemList {
public:
    KeptItemList(ItemList& list, const std::filesystem::path& optionsDir);
    ~KeptItemList();
    KeptItemList(const KeptItemList&) = delete;
    KeptItemList& operator=(const KeptItemList&) = delete;

    // The kept rows into the list; fails with the message to show when they cannot be read
    // (the file is then never written over).
    Status load();
    // The list into the file; safe from any thread.
    Status save();

private:
    std::unique_ptr<ItemListStore> m_store;
};

}  // namespace quobix
