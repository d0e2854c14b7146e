#pragma once
// The Item list's rows as a resumed run sees them: the rows whose items the journal of the
// run being resumed holds are done already, the others are this run's to harvest. At the
// finishing the journal's items count as harvested by this run, ahead of the new ones.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "collect/item_list.h"
#include "harvest/run/harvest_run.h"
#include "session/run_journal.h"

namespace quobix {

struct JournalledRows {
    std::vector<std::size_t> done;     // list rows whose items the journal holds
    std::vector<std::size_t> pending;  // list rows the run harvests, in list order
    std::string body;                  // the journal's package rows, in finishing order
};

// One journal entry stands for one row of its offer id, from the top. Without a journal
// every row is pending.
JournalledRows splitJournalledRows(const std::vector<ItemRow>& rows,
                                   const std::optional<RunJournalContents>& earlier);

// The run's finishing request over the whole list: its harvested rows (indexes into
// `pending`) become list rows after the journal's done ones, its body follows the
// journal's rows, and the journal's items count in the successes and the total.
void addJournalledRows(const JournalledRows& rows, FinishRequest& request);

}  // namespace quobix
