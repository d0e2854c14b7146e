#pragma once
// The Item list: one row per 1688 offer waiting to be harvested, four text columns, rows in
// the order they were appended. The GUI's list view shows this model; its selection is
// mirrored here (setSelected), because the run marks harvested rows by selecting them and
// the delete command works on the selected rows.
//
// While a run is going the list is locked: commands that change rows are refused, so the
// row indexes a run works on stay valid. Selecting rows stays allowed, and so does the run's
// report of each row's state (ItemState), which the row keeps until the next run starts.

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/listener_list.h"
#include "shell/item_state.h"

namespace quobix {

// The most rows one Harvest run takes; a longer list is refused at the start. Collecting adds
// past it but says so (add_command.h).
inline constexpr std::size_t kMaxRunItems = 1000;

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

// A row's state in the last run, with the failure reason of a failed item.
struct ItemRowState {
    ItemState state = ItemState::Waiting;
    std::string reason;
    friend bool operator==(const ItemRowState&, const ItemRowState&) = default;
};

struct ItemListChange {
    enum class Kind {
        Appended,          // rows [first, first + count) were added at the end
        Reset,             // rows were removed or replaced: read everything again
        SelectionChanged,  // the selection of row `first` changed
        StateChanged,      // the states of rows [first, first + count) changed
        LockChanged,       // the list was locked or unlocked
    };
    Kind kind = Kind::Reset;
    std::size_t first = 0;
    std::size_t count = 0;
};

class ItemList {
    struct Entry {
        ItemRow row;
        bool selected = false;
        ItemRowState state;
    };

public:
    using Listener = std::function<void(const ItemListChange&)>;

    // Rows a command took out of the list, each with the index it had, to be put back, and
    // the rows it added (an import's), to be taken out again (undo).
    class RemovedRows {
    public:
        std::size_t size() const { return m_rows.size(); }
        bool empty() const { return m_rows.empty() && m_added.empty(); }

    private:
        friend class ItemList;
        std::vector<std::pair<std::size_t, Entry>> m_rows;  // by index, top to bottom
        std::size_t m_addedFirst = 0;                       // the index of the first added row
        std::vector<ItemRow> m_added;
    };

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
    // their selection. Returns the number of rows deleted; 0 when locked. The deleted rows
    // go to `removed` when given.
    std::size_t deleteSelected(RemovedRows* removed = nullptr);

    // Clear ("清空"). False when locked. The rows go to `removed` when given.
    bool clear(RemovedRows* removed = nullptr);

    // Takes back a command (undo): the rows it added go, when they are still where it put
    // them, and the rows it took out come back where they were, with their selection and
    // state. Exact while the list has changed since only by appending rows or by undoing
    // later commands; an index past the end puts the row at the end. False when locked, or
    // when the added rows are no longer there as added (nothing changes then).
    bool putBack(const RemovedRows& removed);

    // Replaces every row (import). False when locked.
    bool replaceAll(std::vector<ItemRow> rows);

    // Import ("导入列表"): the rows after the list's own (Append) or in place of them
    // (Replace); what putBack needs to take the import back goes to `undo` when given.
    // False when locked.
    enum class Import { Append, Replace };
    bool import(std::vector<ItemRow> rows, Import how, RemovedRows* undo = nullptr);

    // Removes every row whose ID is empty (run start); returns how many. 0 when locked.
    std::size_t removeRowsWithEmptyId();

    // Removes exactly the rows at these indexes (the harvested ones, at the end of a run);
    // indexes out of range and repeated ones are ignored. Returns how many went. Unlike "删除"
    // it does not go by name, so a failed row that shares its name with a harvested one stays
    // in the list for the next run. 0 when locked.
    std::size_t removeRows(const std::vector<std::size_t>& indexes);

    // A run's report on row `index` (a row of the list as the run found it at its start).
    // Ignored unless locked: only while a run goes do its row indexes hold. ItemState::Copied,
    // which no run reports, the other way round: ignored while locked.
    void setState(std::size_t index, ItemState state, std::string reason = {});
    ItemRowState state(std::size_t index) const;  // Waiting when out of range

    // Locked for a run: the commands that change rows are refused until unlocked. Locking
    // starts a run, so every row's state goes back to Waiting.
    void setLocked(bool locked);
    bool isLocked() const;

    // Change notification; listeners run on the thread that made the change, after the
    // list's lock is released, so they may read the list. removeListener waits for a call of
    // that listener in progress on another thread; after it the listener is never called.
    int addListener(Listener listener);
    void removeListener(int id);

private:
    std::size_t removeWhere(const std::function<bool(std::size_t index, const Entry&)>& doomed);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    bool m_locked = false;
    ListenerList<const ItemListChange&> m_listeners;
};

}  // namespace quobix
