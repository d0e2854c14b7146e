#include "session/journalled_rows.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "package/package_row.h"

namespace quobix {

JournalledRows splitJournalledRows(const std::vector<ItemRow>& rows,
                                   std::optional<RunJournalContents> earlier, PackageKind kind) {
    JournalledRows split;
    // The records of each offer, oldest first.
    std::unordered_map<std::string, std::vector<ItemRecord>> entries;
    std::vector<std::string> order;  // the offers in the journal's order, each once
    if (earlier) {
        for (const JournalEntry& entry : earlier->entries) {
            if (std::optional<ItemRecord> record = recordOfStoredRow(entry.row, kind)) {
                auto& records = entries[entry.offerId];
                if (records.empty()) {
                    order.push_back(entry.offerId);
                }
                records.push_back(std::move(*record));
            }
        }
    }
    std::unordered_map<std::string, std::size_t> used;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto found = entries.find(rows[index].id);
        std::size_t& next = used[rows[index].id];
        if (found != entries.end() && next < found->second.size()) {
            split.done.push_back(index);
            split.doneItems.push_back(std::move(found->second[next++]));
        } else {
            split.pending.push_back(index);
        }
    }
    if (earlier && earlier->packageWriting) {
        for (const std::string& offerId : order) {
            std::vector<ItemRecord>& records = entries[offerId];
            for (std::size_t i = used[offerId]; i < records.size(); ++i) {
                split.unlisted.push_back(std::move(records[i]));
            }
        }
    }
    return split;
}

void addJournalledRows(const JournalledRows& rows, FinishRequest& request) {
    // The run's items by list row; its workers finished them in any order.
    std::vector<std::pair<std::size_t, ItemRecord>> harvested;
    harvested.reserve(request.harvestedRows.size());
    for (std::size_t i = 0; i < request.harvestedRows.size() && i < request.items.size(); ++i) {
        harvested.emplace_back(rows.pending[request.harvestedRows[i]], std::move(request.items[i]));
    }
    std::ranges::sort(harvested, {}, &std::pair<std::size_t, ItemRecord>::first);
    // Both are in the list's order: merged, they are the package's items.
    request.harvestedRows.clear();
    request.items = rows.unlisted;
    std::size_t done = 0;
    std::size_t fresh = 0;
    while (done < rows.done.size() || fresh < harvested.size()) {
        if (fresh == harvested.size() ||
            (done < rows.done.size() && rows.done[done] < harvested[fresh].first)) {
            request.harvestedRows.push_back(rows.done[done]);
            request.items.push_back(rows.doneItems[done++]);
        } else {
            request.harvestedRows.push_back(harvested[fresh].first);
            request.items.push_back(std::move(harvested[fresh++].second));
        }
    }
    request.successes += rows.done.size() + rows.unlisted.size();
    request.total += rows.done.size() + rows.unlisted.size();
}

}  // namespace quobix
