#include "session/journalled_rows.h"

#include <unordered_map>
#include <utility>

namespace quobix {

JournalledRows splitJournalledRows(const std::vector<ItemRow>& rows,
                                   const std::optional<RunJournalContents>& earlier) {
    JournalledRows split;
    std::unordered_map<std::string, std::size_t> entriesPerId;
    if (earlier) {
        for (const JournalEntry& entry : earlier->entries) {
            ++entriesPerId[entry.offerId];
            split.body += entry.row;
        }
    }
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto found = entriesPerId.find(rows[index].id);
        if (found != entriesPerId.end() && found->second > 0) {
            --found->second;
            split.done.push_back(index);
        } else {
            split.pending.push_back(index);
        }
    }
    return split;
}

void addJournalledRows(const JournalledRows& rows, FinishRequest& request) {
    std::vector<std::size_t> harvested = rows.done;
    for (std::size_t row : request.harvestedRows) {
        harvested.push_back(rows.pending[row]);
    }
    request.harvestedRows = std::move(harvested);
    request.body = rows.body + request.body;
    request.successes += rows.done.size();
    request.total += rows.done.size();
}

}  // namespace quobix
