#include "session/journalled_rows.h"

#include <algorithm>
#include <map>
#include <utility>

namespace quobix {

JournalledRows splitJournalledRows(const std::vector<ItemRow>& rows,
                                   const std::optional<RunJournalContents>& earlier) {
    JournalledRows split;
    // The entries of each offer, oldest first.
    std::unordered_map<std::string, std::vector<const std::string*>> entries;
    if (earlier) {
        for (const JournalEntry& entry : earlier->entries) {
            entries[entry.offerId].push_back(&entry.row);
        }
    }
    std::unordered_map<std::string, std::size_t> used;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        split.offerIds.push_back(rows[index].id);
        const auto found = entries.find(rows[index].id);
        std::size_t& next = used[rows[index].id];
        if (found != entries.end() && next < found->second.size()) {
            split.done.push_back(index);
            split.doneRows.push_back(*found->second[next++]);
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
    // List row -> its package row (std::nullopt: one the run added); a map keeps them in the
    // list's order.
    std::map<std::size_t, std::optional<std::string>> byListRow;
    for (std::size_t i = 0; i < rows.done.size(); ++i) {
        byListRow.emplace(rows.done[i], rows.doneRows[i]);
    }
    std::vector<std::size_t> harvested;
    harvested.reserve(request.harvestedRows.size());
    for (const std::size_t row : request.harvestedRows) {
        harvested.push_back(rows.pending[row]);
    }
    // Rows of one offer are taken in the list's order; which of its rows a worker finished
    // first does not matter, they are rows of the same offer.
    std::sort(harvested.begin(), harvested.end());
    for (const std::size_t listRow : harvested) {
        byListRow.emplace(listRow, std::nullopt);
    }
    request.harvestedRows.clear();
    request.body.clear();
    for (auto& [listRow, row] : byListRow) {
        request.harvestedRows.push_back(listRow);
        request.body += row ? *row : added.take(rows.offerIds[listRow]);
    }
    request.successes += rows.done.size();
    request.total += rows.done.size();
}

}  // namespace quobix
