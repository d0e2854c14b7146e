/*
 * Splits the list's rows into those an earlier journal covers and those still to harvest, then
 * merges both into one package body. The split's indexes refer to the list as passed in, so its
 * rows must keep their places until the merge is used. In between, RunRows collects finished rows
 * by offer id under its mutex.
 */
#include "session/journalled_rows.h"

#include <algorithm>
#include <utility>

namespace quobix {

JournalledRows splitJournalledRows(const std::vector<ItemRow>& rows,
                                   std::optional<RunJournalContents> earlier) {
    JournalledRows split;
    // The entries of each offer, oldest first.
    std::unordered_map<std::string, std::vector<std::string*>> entries;
    if (earlier) {
        for (JournalEntry& entry : earlier->entries) {
            // Pointers into `earlier` stay valid because its entries are not resized before the
            // function returns.
            entries[entry.offerId].push_back(&entry.row);
        }
    }
    std::unordered_map<std::string, std::size_t> used;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        split.offerIds.push_back(rows[index].id);
        const auto found = entries.find(rows[index].id);
        // Counts the entries already used for this id. With list ids A, B, A and one journalled A,
        // row 0 is done and rows 1 and 2 are pending.
        std::size_t& next = used[rows[index].id];
        if (found != entries.end() && next < found->second.size()) {
            split.done.push_back(index);
            split.doneRows.push_back(std::move(*found->second[next++]));
        } else {
            split.pending.push_back(index);
        }
    }
    return split;
}

void RunRows::add(std::string_view offerId, std::string row) {
    std::lock_guard lock(m_mutex);
    m_rows[std::string(offerId)].push_back(std::move(row));
}

std::string RunRows::take(const std::string& offerId) {
    std::lock_guard lock(m_mutex);
    const auto found = m_rows.find(offerId);
    if (found == m_rows.end() || found->second.empty()) {
        return {};
    }
    std::string row = std::move(found->second.front());
    found->second.erase(found->second.begin());
    return row;
}

void addJournalledRows(const JournalledRows& rows, RunRows& added, FinishRequest& request) {
    std::vector<std::size_t> harvested;
    harvested.reserve(request.harvestedRows.size());
    for (const std::size_t row : request.harvestedRows) {
        // Turns an index into `pending` into a list row: with pending {1, 2}, index 1 means list
        // row 2.
        harvested.push_back(rows.pending[row]);
    }
    // Rows of one offer are taken in the list's order; which of its rows a worker finished
    // first does not matter, they are rows of the same offer.
    std::sort(harvested.begin(), harvested.end());
    // Both are in the list's order: merged, they are the package's rows.
    request.harvestedRows.clear();
    request.body.clear();
    std::size_t done = 0;
    std::size_t fresh = 0;
    while (done < rows.done.size() || fresh < harvested.size()) {
        // The split puts each list row on one side only, so the two indexes never tie.
        if (fresh == harvested.size() ||
            (done < rows.done.size() && rows.done[done] < harvested[fresh])) {
            request.harvestedRows.push_back(rows.done[done]);
            request.body += rows.doneRows[done++];
        } else {
            const std::size_t listRow = harvested[fresh++];
            request.harvestedRows.push_back(listRow);
            request.body += added.take(rows.offerIds[listRow]);
        }
    }
    request.successes += rows.done.size();
    request.total += rows.done.size();
}

}  // namespace quobix
