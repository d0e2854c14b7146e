#include "collect/item_list.h"

#include <algorithm>

#include "text/strings.h"

namespace quobix {
namespace {

bool sameName(std::string_view a, std::string_view b) {
    // The length test spares the two lower-case copies for most pairs; folding ASCII case never
    // changes a length.
    return a.size() == b.size() && toLowerAscii(a) == toLowerAscii(b);
}

}  // namespace

const std::string& ItemRow::cell(ItemColumn column) const {
    switch (column) {
        case ItemColumn::Name:
            return name;
        case ItemColumn::Price:
            return price;
        case ItemColumn::Address:
            return address;
        case ItemColumn::Id:
            // Id leaves the switch for the return below, which also gives any other value a member
            // to refer to.
            break;
    }
    return id;
}

bool ItemList::append(ItemRow row) {
    std::vector<ItemRow> rows;
    rows.push_back(std::move(row));
    return append(std::move(rows));
}

bool ItemList::append(std::vector<ItemRow> rows) {
    // The count is read before the rows are moved out. Appending 2 rows to a list of 3 reports
    // first 3 and count 2.
    ItemListChange change{ItemListChange::Kind::Appended, 0, rows.size()};
    {
        std::lock_guard lock(m_mutex);
        if (m_locked) {
            return false;
        }
        change.first = m_entries.size();
        for (ItemRow& row : rows) {
            m_entries.push_back(Entry{std::move(row), false, {}});
        }
    }
    // An empty batch on an unlocked list succeeds without a notification.
    if (change.count > 0) {
        m_listeners.notify(change);
    }
    return true;
}

std::size_t ItemList::rowCount() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

bool ItemList::empty() const {
    // Takes no lock itself: rowCount does, and std::mutex must not be locked twice by one thread.
    return rowCount() == 0;
}

std::string ItemList::countText() const {
    return std::to_string(rowCount());
}

// Returns a copy, because a reference into the vector could dangle once the mutex is released and
// another thread changes the rows.
ItemRow ItemList::row(std::size_t index) const {
    std::lock_guard lock(m_mutex);
    return index < m_entries.size() ? m_entries[index].row : ItemRow{};
}

std::vector<ItemRow> ItemList::rows() const {
    std::lock_guard lock(m_mutex);
    std::vector<ItemRow> all;
    all.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        all.push_back(entry.row);
    }
    return all;
}

std::string ItemList::cell(std::size_t index, ItemColumn column) const {
    std::lock_guard lock(m_mutex);
    return index < m_entries.size() ? m_entries[index].row.cell(column) : std::string();
}

std::string ItemList::cell(std::optional<std::size_t> current, ItemColumn column) const {
    return current ? cell(*current, column) : std::string();
}

void ItemList::setSelected(std::size_t index, bool selected) {
    {
        std::lock_guard lock(m_mutex);
        // Setting the value a row already has stays silent, so a view that mirrors its selection
        // here does not set off a further round of notifications.
        if (index >= m_entries.size() || m_entries[index].selected == selected) {
            return;
        }
        m_entries[index].selected = selected;
    }
    m_listeners.notify({ItemListChange::Kind::SelectionChanged, index, 1});
}

// Builds the wanted selection as flags and announces just the rows that differ. With rows 0 and 2
// selected and {2, 3} wanted, rows 0 and 3 are reported. Repeated indexes do no harm and those out
// of range are dropped.
void ItemList::setSelection(const std::vector<std::size_t>& selectedIndexes) {
    std::vector<std::size_t> changed;
    {
        std::lock_guard lock(m_mutex);
        std::vector<bool> wanted(m_entries.size(), false);
        for (std::size_t index : selectedIndexes) {
            if (index < wanted.size()) {
                wanted[index] = true;
            }
        }
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].selected != wanted[i]) {
                m_entries[i].selected = wanted[i];
                changed.push_back(i);
            }
        }
    }
    // The mutex is free by now, so another thread may already have changed the list when a
    // listener gets its index.
    for (std::size_t index : changed) {
        m_listeners.notify({ItemListChange::Kind::SelectionChanged, index, 1});
    }
}

bool ItemList::isSelected(std::size_t index) const {
    std::lock_guard lock(m_mutex);
    return index < m_entries.size() && m_entries[index].selected;
}

std::vector<std::size_t> ItemList::selectedRows() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::size_t> selected;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].selected) {
            selected.push_back(i);
        }
    }
    return selected;
}

std::size_t ItemList::deleteSelected(RemovedRows* removed) {
    std::size_t deleted = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_locked) {
            return 0;
        }
        // The names are copied before anything is erased, because erasing shifts the entries that
        // a search by index would rely on.
        std::vector<std::string> names;
        for (const Entry& entry : m_entries) {
            if (entry.selected) {
                names.push_back(entry.row.name);
            }
        }
        // Where each entry stood before the first deletion, for putting it back.
        std::vector<std::size_t> places(m_entries.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
            places[i] = i;
        }
        std::vector<std::pair<std::size_t, Entry>> gone;
        // Each selected name deletes the first row from the top that has it, so with two
        // rows of one name the upper one goes, whichever of them was selected.
        for (const std::string& name : names) {
            const auto found = std::find_if(
                m_entries.begin(), m_entries.end(),
                [&name](const Entry& entry) { return sameName(entry.row.name, name); });
            if (found != m_entries.end()) {
                const auto at = found - m_entries.begin();
                // The entry is moved out and its place read before the two erase calls, which
                // invalidate `found` and shift the later places.
                gone.emplace_back(places[static_cast<std::size_t>(at)], std::move(*found));
                places.erase(places.begin() + at);
                m_entries.erase(found);
                ++deleted;
            }
        }
        if (removed != nullptr) {
            // Deletions need not run from top to bottom. For rows x, y, x with the lower two
            // selected, y goes first from place 1 and then the upper x from place 0; putBack needs
            // them in ascending order.
            std::sort(gone.begin(), gone.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            removed->m_rows = std::move(gone);
        }
    }
    if (deleted > 0) {
        m_listeners.notify({ItemListChange::Kind::Reset, 0, 0});
    }
    return deleted;
}

// Entries are moved into `removed` with their selection and state. When the list is locked,
// `removed` keeps what it held before. Unlike deleteSelected, this notifies even when there was
// nothing to remove.
bool ItemList::clear(RemovedRows* removed) {
    {
        std::lock_guard lock(m_mutex);
        if (m_locked) {
            return false;
        }
        if (removed != nullptr) {
            removed->m_rows.clear();
            removed->m_rows.reserve(m_entries.size());
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                removed->m_rows.emplace_back(i, std::move(m_entries[i]));
            }
        }
        m_entries.clear();
    }
    m_listeners.notify({ItemListChange::Kind::Reset, 0, 0});
    return true;
}

bool ItemList::putBack(const RemovedRows& removed) {
    {
        std::lock_guard lock(m_mutex);
        if (m_locked) {
            return false;
        }
        const std::size_t added = removed.m_added.size();
        if (added > 0) {
            const std::size_t first = removed.m_addedFirst;
            if (first + added > m_entries.size()) {
                return false;
            }
            for (std::size_t i = 0; i < added; ++i) {
                if (!(m_entries[first + i].row == removed.m_added[i])) {
                    return false;
                }
            }
            const auto at = m_entries.begin() + static_cast<std::ptrdiff_t>(first);
            m_entries.erase(at, at + static_cast<std::ptrdiff_t>(added));
        }
        // Top to bottom: every row above a returning one is back in its place already.
        for (const auto& [index, entry] : removed.m_rows) {
            const auto at = static_cast<std::ptrdiff_t>(std::min(index, m_entries.size()));
            m_entries.insert(m_entries.begin() + at, entry);
        }
    }
    if (!removed.empty()) {
        m_listeners.notify({ItemListChange::Kind::Reset, 0, 0});
    }
    return true;
}

bool ItemList::import(std::vector<ItemRow> rows, Import how, RemovedRows* undo) {
    {
        std::lock_guard lock(m_mutex);
        if (m_locked) {
            return false;
        }
        RemovedRows taken;
        if (how == Import::Replace) {
            taken.m_rows.reserve(m_entries.size());
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                taken.m_rows.emplace_back(i, std::move(m_entries[i]));
            }
            m_entries.clear();
        }
        taken.m_addedFirst = m_entries.size();
        m_entries.reserve(m_entries.size() + rows.size());
        for (const ItemRow& row : rows) {
            m_entries.push_back(Entry{row, false, {}});
        }
        if (undo != nullptr) {
            taken.m_added = std::move(rows);
            *undo = std::move(taken);
        }
    }
    m_listeners.notify({ItemListChange::Kind::Reset, 0, 0});
    return true;
}

// The new rows start unselected and in the Waiting state, and the old ones are not kept for undo.
bool ItemList::replaceAll(std::vector<ItemRow> rows) {
    {
        std::lock_guard lock(m_mutex);
        if (m_locked) {
            return false;
        }
        m_entries.clear();
        m_entries.reserve(rows.size());
        for (ItemRow& row : rows) {
            m_entries.push_back(Entry{std::move(row), false, {}});
        }
    }
    m_listeners.notify({ItemListChange::Kind::Reset, 0, 0});
    return true;
}

std::size_t ItemList::removeRowsWithEmptyId() {
    return removeWhere([](std::size_t, const Entry& entry) { return entry.row.id.empty(); });
}

std::size_t ItemList::removeRows(const std::vector<std::size_t>& indexes) {
    // Flags make a repeated index count once and each lookup constant in time.
    std::vector<bool> doomed;
    {
        std::lock_guard lock(m_mutex);
        doomed.assign(m_entries.size(), false);
    }
    for (const std::size_t index : indexes) {
        if (index < doomed.size()) {
            doomed[index] = true;
        }
    }
    return removeWhere([&doomed](std::size_t index, const Entry&) {
        // The mutex is released between sizing the flags and removing; a row appended in that gap
        // lies past the flags and stays.
        return index < doomed.size() && doomed[index];
    });
}

// Removes the matching rows in one pass, keeping the order, selection and state of the rest. The
// predicate runs with the mutex held, so it must not call the list's own locking methods. It is
// given each row's index from before the removal.
std::size_t ItemList::removeWhere(
    const std::function<bool(std::size_t index, const Entry&)>& doomed) {
    std::size_t removed = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_locked) {
            return 0;
        }
        std::size_t kept = 0;
        for (std::size_t index = 0; index < m_entries.size(); ++index) {
            if (!doomed(index, m_entries[index])) {
                // Kept rows slide down over the gaps: of 5 rows with 1 and 3 doomed, row 2 moves
                // to 1 and row 4 to 2, and the resize to 3 drops the tail. The test avoids moving
                // an entry onto itself.
                if (kept != index) {
                    m_entries[kept] = std::move(m_entries[index]);
                }
                ++kept;
            }
        }
        removed = m_entries.size() - kept;
        m_entries.resize(kept);
    }
    if (removed > 0) {
        m_listeners.notify({ItemListChange::Kind::Reset, 0, 0});
    }
    return removed;
}

void ItemList::setState(std::size_t index, ItemState state, std::string reason) {
    {
        std::lock_guard lock(m_mutex);
        // A run's states only while it goes, the catalogue's only between runs.
        if (m_locked == (state == ItemState::Copied) || index >= m_entries.size()) {
            return;
        }
        ItemRowState& kept = m_entries[index].state;
        if (kept.state == state && kept.reason == reason) {
            return;
        }
        kept = {state, std::move(reason)};
    }
    m_listeners.notify({ItemListChange::Kind::StateChanged, index, 1});
}

ItemRowState ItemList::state(std::size_t index) const {
    std::lock_guard lock(m_mutex);
    return index < m_entries.size() ? m_entries[index].state : ItemRowState{};
}

// Taking the mutex lets a row change in progress finish before the flag flips. Unlocking leaves
// the states alone, so the results of a run stay readable after it ends.
void ItemList::setLocked(bool locked) {
    std::size_t statesReset = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_locked == locked) {
            return;
        }
        m_locked = locked;
        if (locked) {
            for (Entry& entry : m_entries) {
                if (entry.state != ItemRowState{}) {
                    entry.state = {};
                    // One changed row is enough to announce the whole range, so listeners get a
                    // single StateChanged and not one for each row.
                    statesReset = m_entries.size();
                }
            }
        }
    }
    // Sent before LockChanged, so listeners hear of the reset states before they hear that the
    // list is locked.
    if (statesReset > 0) {
        m_listeners.notify({ItemListChange::Kind::StateChanged, 0, statesReset});
    }
    m_listeners.notify({ItemListChange::Kind::LockChanged, 0, 0});
}

bool ItemList::isLocked() const {
    std::lock_guard lock(m_mutex);
    return m_locked;
}

// The caller must keep the returned id, as it is what removeListener takes.
int ItemList::addListener(Listener listener) {
    return m_listeners.add(std::move(listener));
}

void ItemList::removeListener(int id) {
    m_listeners.remove(id);
}

}  // namespace quobix
