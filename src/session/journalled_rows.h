#pragma once
// The Item list's rows as a run sees them, and the finished items put back in the list's
// order at the finishing, however the workers happened to finish.
//
// Each offer once: a row whose offer id an earlier row holds is a duplicate, harvested with
// that row and not again (it leaves the list with it when that row is harvested); a row
// whose offer the package a run appends to holds already is not harvested, and leaves the
// list as done.
//
// On a resume the rows whose items the journal of the run being resumed holds are done
// already, the others are this run's to harvest. The first journal entry of an offer stands
// for its row. Entries of offers the list no longer holds are left out of the package, unless
// the run had written its package: the list may then have lost their rows already, and they
// go in first. An
// entry whose row does not read as a row of the run's package kind stands for nothing: its item is
// harvested again.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "collect/item_list.h"
#include "harvest/run/harvest_run.h"
#include "package/item_record.h"
#include "session/run_journal.h"

namespace quobix {

struct JournalledRows {
    std::vector<std::size_t> done;       // list rows whose items the journal holds, in list order
    std::vector<ItemRecord> doneItems;   // the journal's record of each, as `done`
    std::vector<std::size_t> pending;    // list rows the run harvests, in list order
    std::vector<ItemRecord> unlisted;    // packaged items without a list row, in journal order
    std::vector<std::size_t> inPackage;  // rows whose offer the package holds, in list order
    // Rows whose journalled items are harvested again, their pictures not all there.
    std::vector<std::size_t> picturesMissing;
    // Rows whose offer an earlier row holds, in list order, each with the index of that row.
    std::vector<std::pair<std::size_t, std::size_t>> duplicates;
};

// Without a journal every row is pending but those whose offers are `inPackage`. A
// journalled item counts as done only when `picturesWhole` (when given) says so of it.
JournalledRows splitJournalledRows(
    const std::vector<ItemRow>& rows, std::optional<RunJournalContents> earlier, PackageKind kind,
    const std::unordered_set<std::string>& inPackage = {},
    const std::function<bool(const ItemRecord&)>& picturesWhole = {});

// Where the run's journal holds the rows of the items this run harvested, by list row: the
// finishing reads them back from there instead of the run holding every record to its end.
// Each row is set once, by the worker that finished its item, before that worker leaves the
// run, so the finishing (on the last worker to leave, after the run lock) sees them all.
class JournalPlaces {
public:
    explicit JournalPlaces(std::size_t listRows) : m_places(listRows) {}
    void set(std::size_t listRow, const JournalPlace& place) { m_places.at(listRow) = place; }
    std::optional<JournalPlace> at(std::size_t listRow) const { return m_places.at(listRow); }

private:
    std::vector<std::optional<JournalPlace>> m_places;
};

// One item of the package: a record in memory (the journal's earlier items, one the run kept
// itself), or where the run's journal holds its row.
struct PackageItem {
    const ItemRecord* record = nullptr;
    std::optional<JournalPlace> place;  // without a record
};

// The run's finishing request over the whole list: the journal's done items and the items the
// run harvested (`request.harvestedRows` index into `pending`) become list rows and the
// package's items, both in the list's order, after the unlisted items (which have no row);
// the journal's items count in the successes and the total. The duplicates of the rows that
// leave the list leave with them. A harvested item without its record in the request is at
// its place in `places`. The items point into `rows` and `request`.
std::vector<PackageItem> addJournalledRows(const JournalledRows& rows, FinishRequest& request,
                                           const JournalPlaces& places);

}  // namespace quobix
