#pragma once
// The Item list: one row per 1688 offer waiting to be harvested, four text columns, rows in
// the order they were appended. The GUI's list view shows this model; its selection is
// mirrored here (setSelected), because the run marks harvested rows by selecting them and
// the delete command works on the selected rows.
//
// While a run is going the list is locked: commands that change rows are refused, so the
// row indexes a run works on stay valid. Selecting rows stays allowed.

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/listener_list.h"

namespace quobix {

enum class ItemColumn { Name = 0, Price = 1, Address = 2, Id = 3 };
inline constexpr std::size_t kItemColumnCount = 4;

// Column headers by column index.
inline constexpr std::array<const char*, kItemColumnCount> kItemColumnHeaders{"名称", "价格",
                                                                              "宝贝地址", "ID"};

// The caption before the row count ("宝贝数：" then the count as decimal text).
inline constexpr const char* kItemCountCaption = "宝贝数：";

struct ItemRow {
    std::string name;     // column 0 "名称"
    std::string price;    // column 1 "价格", empty for rows from single addresses
    std::string address;  // column 2 "宝贝地址"
    std::string id;       // column 3 "ID", the offer id

    const std::string& cell(ItemColumn column) const;
    friend bool operator==(const ItemRow&, const ItemRow&) = default;
};

struct ItemListChange {
    enum class Kind {
        Appended,          // rows [first, first + count) were added at the end
        Reset,             // rows were removed or replaced: read everything again
        SelectionChanged,  // the selection of row `first` changed
        LockChanged,       // the list was locked or unlocked
    };
    Kind kind = Kind::Reset;
    std::size_t first = 0;
    std::size_t count = 0;
};

class ItemList {
public:
    using Listener = std::function<void(const ItemListChange&)>;

    ItemList() = default;
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;

    // Append row (address entry and listing crawl): adds the row at the end. False when the
    // list is locked.
    bool append(ItemRow row);
    bool append(std::vector<ItemRow> rows);

    std::size_t rowCount() const;
    bool empty() const;
    // The Count label's text: the row count as decimal text.
    std::string countText() const;

    ItemRow row(std::size_t index) const;  // an empty row when out of range
    std::vector<ItemRow> rows() const;
    std::string cell(std::size_t index, ItemColumn column) const;  // "" when out of range
    // The open and copy commands: the cell of the current row, "" when there is none.
    std::string cell(std::optional<std::size_t> current, ItemColumn column) const;

    // Selection, as the list view shows it. Allowed while locked (the run marks rows).
    void setSelected(std::size_t index, bool selected);
    void setSelection(const std::vector<std::size_t>& selectedIndexes);  // all others off
    bool isSelected(std::size_t index) const;
    std::vector<std::size_t> selectedRows() const;  // top to bottom

    // Delete selected rows ("删除", "删除选中宝贝", and the end of a run): the names of the
    // selected rows are collected top to bottom; for each name in turn the first row from
    // the top whose name equals it (ASCII letters compared without case) is deleted. So with
    // two rows of the same name, selecting the lower deletes the upper. Rows that stay keep
    // their selection. Returns the number of rows deleted; 0 when locked.
    std::size_t deleteSelected();

    // Clear ("清空"). False when locked.
    bool clear();

    // Replaces every row (import). False when locked.
    bool replaceAll(std::vector<ItemRow> rows);

    // Removes every row whose ID is empty (run start); returns how many. 0 when locked.
    std::size_t removeRowsWithEmptyId();

    // Removes exactly the rows at these indexes (the harvested ones, at the end of a run);
    // indexes out of range and repeated ones are ignored. Returns how many went. Unlike "删除"
    // it does not go by name, so a failed row that shares its name with a harvested one stays
    // in the list for the next run. 0 when locked.
    std::size_t removeRows(const std::vector<std::size_t>& indexes);

    // Locked for a run: the commands that change rows are refused until unlocked.
    void setLocked(bool locked);
    bool isLocked() const;

    // Change notification; listeners run on the thread that made the change, after the
    // list's lock is released, so they may read the list. removeListener waits for a call of
    // that listener in progress on another thread; after it the listener is never called.
    int addListener(Listener listener);
    void removeListener(int id);

private:
    struct Entry {
        ItemRow row;
        bool selected = false;
    };
    std::size_t removeWhere(const std::function<bool(std::size_t index, const Entry&)>& doomed);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    bool m_locked = false;
    ListenerList<const ItemListChange&> m_listeners;
};

}  // namespace quobix
