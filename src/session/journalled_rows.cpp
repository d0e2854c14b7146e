#include "session/journalled_rows.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "package/package_row.h"

namespace quobix {

JournalledRows splitJournalledRows(const std::vector<ItemRow>& rows,
                                   std::optional<RunJournalContents> earlier, PackageKind kind,
                                   const std::unordered_set<std::string>& inPackage,
                                   const std::function<bool(const ItemRecord&)>& picturesWhole) {
    JournalledRows split;
    // The first record of each offer, and the offers in the journal's order.
    std::unordered_map<std::string, ItemRecord> entries;
    std::vector<std::string> order;
    if (earlier) {
        for (const JournalEntry& entry : earlier->entries) {
            if (entries.contains(entry.offerId)) {
                continue;
            }
            if (std::optional<ItemRecord> record = recordOfStoredRow(entry.row, kind)) {
                order.push_back(entry.offerId);
                entries.emplace(entry.offerId, std::move(*record));
            }
        }
    }
    std::unordered_map<std::string, std::size_t> firstRow;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const std::string& id = rows[index].id;
        if (const auto [first, isNew] = firstRow.try_emplace(id, index); !isNew) {
            split.duplicates.emplace_back(index, first->second);
            continue;
        }
        if (inPackage.contains(id)) {
            split.inPackage.push_back(index);
            continue;
        }
        const auto found = entries.find(id);
        if (found != entries.end() && picturesWhole && !picturesWhole(found->second)) {
            split.picturesMissing.push_back(index);
            split.pending.push_back(index);
            entries.erase(found);
        } else if (found != entries.end()) {
            split.done.push_back(index);
            split.doneItems.push_back(std::move(found->second));
            entries.erase(found);
        } else {
            split.pending.push_back(index);
        }
    }
    if (earlier && earlier->packageWriting) {
        for (const std::string& offerId : order) {
            if (const auto left = entries.find(offerId); left != entries.end()) {
                split.unlisted.push_back(std::move(left->second));
            }
        }
    }
    return split;
}

std::vector<PackageItem> addJournalledRows(const JournalledRows& rows, FinishRequest& request,
                                           const JournalPlaces& places) {
    // The run's items by list row; its workers finished them in any order.
    std::vector<std::pair<std::size_t, PackageItem>> harvested;
    harvested.reserve(request.harvestedRows.size());
    for (std::size_t i = 0; i < request.harvestedRows.size() && i < request.items.size(); ++i) {
        const std::size_t row = rows.pending[request.harvestedRows[i]];
        PackageItem item{request.items[i].get(), {}};
        if (item.record == nullptr) {
            item.place = places.at(row);
        }
        harvested.emplace_back(row, item);
    }
    std::ranges::sort(harvested, {}, &std::pair<std::size_t, PackageItem>::first);
    // Both are in the list's order: merged, they are the package's items.
    request.harvestedRows.clear();
    std::vector<PackageItem> items;
    items.reserve(rows.unlisted.size() + rows.done.size() + harvested.size());
    for (const ItemRecord& unlisted : rows.unlisted) {
        items.push_back({&unlisted, {}});
    }
    std::size_t done = 0;
    std::size_t fresh = 0;
    while (done < rows.done.size() || fresh < harvested.size()) {
        if (fresh == harvested.size() ||
            (done < rows.done.size() && rows.done[done] < harvested[fresh].first)) {
            request.harvestedRows.push_back(rows.done[done]);
            items.push_back({&rows.doneItems[done++], {}});
        } else {
            request.harvestedRows.push_back(harvested[fresh].first);
            items.push_back(harvested[fresh++].second);
        }
    }
    // The rows the package holds leave as done, and the duplicates of the rows that leave go
    // with them.
    request.harvestedRows.insert(request.harvestedRows.end(), rows.inPackage.begin(),
                                 rows.inPackage.end());
    std::vector<bool> leaving;
    for (const std::size_t row : request.harvestedRows) {
        leaving.resize(std::max(leaving.size(), row + 1), false);
        leaving[row] = true;
    }
    for (const auto& [row, first] : rows.duplicates) {
        if (first < leaving.size() && leaving[first]) {
            request.harvestedRows.push_back(row);
        }
    }
    request.successes += rows.done.size() + rows.unlisted.size();
    request.total += rows.done.size() + rows.unlisted.size();
    return items;
}

}  // namespace quobix
