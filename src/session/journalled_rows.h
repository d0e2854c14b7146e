#pragma once
// The Item list's rows as a run sees them, and the package rows put back in the list's order
// at the finishing, however the workers happened to finish.
//
// On a resume the rows whose items the journal of the run being resumed holds are done
// already, the others are this run's to harvest. One journal entry stands for one list row of
// its offer id, from the top: entries of offers the list no longer holds, and further entries
// of an offer beyond its rows in the list, are left out of the package.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "collect/item_list.h"
#include "harvest/run/harvest_run.h"
#include "session/run_journal.h"

namespace quobix {

struct JournalledRows {
    std::vector<std::size_t> done;      // list rows whose items the journal holds, in list order
    std::vector<std::string> doneRows;  // the journal's package row of each, as `done`
    std::vector<std::size_t> pending;   // list rows the run harvests, in list order
    std::vector<std::string> offerIds;  // the offer id of every list row
};

// Without a journal every row is pending. The rows used are moved out of `earlier`.
JournalledRows splitJournalledRows(const std::vector<ItemRow>& rows,
                                   std::optional<RunJournalContents> earlier);

// The package rows the run's workers add, kept by offer id so that the finishing can put
// them in the list's order. Safe from any thread.
class RunRows {
public:
    void add(std::string_view offerId, std::string row);
    // The next row added for `offerId` that was not taken yet; empty when there is none.
    std::string take(const std::string& offerId);

private:
    std::mutex m_mutex;
    std::unordered_map<std::string, std::vector<std::string>> m_rows;
};

// The run's finishing request over the whole list: the journal's done rows and the rows the
// run harvested (indexes into `pending`, rows from `added`) become list rows, the body their
// package rows, both in the list's order; the journal's items count in the successes and the
// total.
void addJournalledRows(const JournalledRows& rows, RunRows& added, FinishRequest& request);

}  // namespace quobix
