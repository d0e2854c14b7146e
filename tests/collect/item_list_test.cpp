/*
 * Exercises the in-memory item list: its rows and cells, selection, deletion by name, undo,
 * locking, row states and change notices. Deleting starts from the selected rows but removes by
 * name, so the row that goes may not be the one selected. Locking divides the work: while locked,
 * the list refuses to change its rows but accepts selections and row states. Removed rows can be
 * collected by the caller and put back later, and listeners are told of changes after they have
 * taken effect.
 */
#include "collect/item_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace quobix {
namespace {

// The arguments are in a different order from the fields of ItemRow, which run name, price,
// address, ID. Tests can then give just a name and an ID.
ItemRow item(std::string name, std::string id, std::string price = "",
             std::string address = "https://detail.example/offer/1.html") {
    return ItemRow{std::move(name), std::move(price), std::move(address), std::move(id)};
}

std::vector<std::string> names(const ItemList& list) {
    std::vector<std::string> out;
    for (const ItemRow& row : list.rows()) {
        out.push_back(row.name);
    }
    return out;
}

TEST(ItemList, RowsAndCells) {
    ItemList list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.countText(), "0");
    ASSERT_TRUE(list.append(item("连衣裙", "101", "12.50", "https://a/101")));
    ASSERT_TRUE(list.append({item("T恤", "102"), item("衬衫", "103")}));
    EXPECT_EQ(list.rowCount(), 3u);
    EXPECT_EQ(list.countText(), "3");
    EXPECT_EQ(list.cell(0, ItemColumn::Name), "连衣裙");
    EXPECT_EQ(list.cell(0, ItemColumn::Price), "12.50");
    EXPECT_EQ(list.cell(0, ItemColumn::Address), "https://a/101");
    EXPECT_EQ(list.cell(0, ItemColumn::Id), "101");
    EXPECT_EQ(list.row(2).id, "103");
    EXPECT_EQ(list.cell(3, ItemColumn::Name), "");  // past the end
    // An index past the end yields an empty row instead of failing.
    EXPECT_EQ(list.row(9), ItemRow{});
    // The copy and open commands without a current row use an empty text.
    EXPECT_EQ(list.cell(std::nullopt, ItemColumn::Address), "");
    EXPECT_EQ(list.cell(std::optional<std::size_t>(1), ItemColumn::Name), "T恤");
}

TEST(ItemList, DeleteFindsRowsByNameFromTheTop) {
    ItemList list;
    list.append({item("同名", "1"), item("other", "2"), item("同名", "3")});
    list.setSelected(2, true);  // only the lower of the two
    // The selected row 2 supplies only the name. The search from the top meets row 0 first, so ID
    // 1 goes and IDs 2 and 3 remain.
    EXPECT_EQ(list.deleteSelected(), 1u);
    ASSERT_EQ(list.rowCount(), 2u);
    EXPECT_EQ(list.cell(0, ItemColumn::Id), "2");
    EXPECT_EQ(list.cell(1, ItemColumn::Id), "3");  // the selected row stays...
    EXPECT_TRUE(list.isSelected(1));               // ...and keeps its selection
}

TEST(ItemList, DeleteComparesAsciiLettersWithoutCase) {
    ItemList list;
    list.append({item("Dress ABC", "1"), item("keep", "2"), item("dress abc", "3"),
                 item("裙子", "4"), item("裙子x", "5")});
    // Row 2, "dress abc", removes row 0, "Dress ABC", which matches when case is ignored. Row 4,
    // "裙子x", removes itself, and "裙子" stays because the whole name has to match.
    list.setSelection({2, 4});
    EXPECT_EQ(list.deleteSelected(), 2u);
    EXPECT_EQ(names(list), (std::vector<std::string>{"keep", "dress abc", "裙子"}));
}

TEST(ItemList, DeleteRemovesEverySelectedRowOfDistinctNames) {
    ItemList list;
    list.append({item("a", "1"), item("b", "2"), item("c", "3"), item("d", "4")});
    // With no name repeated, the first match for each selected row is that row itself, so exactly
    // the selection goes.
    list.setSelection({0, 2, 3});
    EXPECT_EQ(list.selectedRows(), (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_EQ(list.deleteSelected(), 3u);
    EXPECT_EQ(names(list), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(list.selectedRows().empty());
}

TEST(ItemList, RemoveRowsWithEmptyId) {
    ItemList list;
    // Two empty IDs stand next to each other at the top: a loop that stepped on after each removal
    // would skip the second.
    list.append({item("a", ""), item("b", ""), item("c", "3"), item("d", ""), item("e", "5")});
    EXPECT_EQ(list.removeRowsWithEmptyId(), 3u);
    EXPECT_EQ(names(list), (std::vector<std::string>{"c", "e"}));
}

TEST(ItemList, LockedListRefusesChangesButTakesSelections) {
    ItemList list;
    // The second row has no ID, so removeRowsWithEmptyId would have something to remove if the
    // lock did not stop it.
    list.append({item("a", "1"), item("b", "")});
    list.setLocked(true);
    EXPECT_TRUE(list.isLocked());
    EXPECT_FALSE(list.append(item("c", "3")));
    EXPECT_FALSE(list.clear());
    EXPECT_FALSE(list.replaceAll({}));
    EXPECT_EQ(list.removeRowsWithEmptyId(), 0u);
    list.setSelected(0, true);  // a worker marks a harvested row
    EXPECT_EQ(list.deleteSelected(), 0u);
    EXPECT_EQ(list.rowCount(), 2u);

    list.setLocked(false);
    // The selection made under the lock is still there after unlocking, so this call removes "a"
    // without a new selection.
    EXPECT_EQ(list.deleteSelected(), 1u);
    EXPECT_EQ(names(list), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(list.clear());
    EXPECT_TRUE(list.empty());
}

TEST(ItemList, NotifiesChangesAndListenersMayReadTheList) {
    ItemList list;
    std::vector<ItemListChange> changes;
    std::vector<std::size_t> countsSeen;
    const int id = list.addListener([&](const ItemListChange& change) {
        changes.push_back(change);
        countsSeen.push_back(list.rowCount());  // must not deadlock
    });

    list.append(item("a", "1"));
    list.append({item("b", "2"), item("c", "3")});
    list.setSelected(1, true);
    list.setSelected(1, true);  // unchanged: no notification
    list.deleteSelected();
    list.setLocked(true);

    // Two appends, one selection, one delete and one lock make five notices; the repeated
    // setSelected adds none. A delete is reported as a Reset and not row by row.
    ASSERT_EQ(changes.size(), 5u);
    EXPECT_EQ(changes[0].kind, ItemListChange::Kind::Appended);
    EXPECT_EQ(changes[0].first, 0u);
    EXPECT_EQ(changes[0].count, 1u);
    EXPECT_EQ(changes[1].kind, ItemListChange::Kind::Appended);
    EXPECT_EQ(changes[1].first, 1u);
    EXPECT_EQ(changes[1].count, 2u);
    EXPECT_EQ(changes[2].kind, ItemListChange::Kind::SelectionChanged);
    EXPECT_EQ(changes[2].first, 1u);
    EXPECT_EQ(changes[3].kind, ItemListChange::Kind::Reset);
    EXPECT_EQ(changes[4].kind, ItemListChange::Kind::LockChanged);
    // Each count is the one after the change: the listener already sees 2 rows when told of the
    // delete.
    EXPECT_EQ(countsSeen, (std::vector<std::size_t>{1, 3, 3, 2, 2}));

    list.removeListener(id);
    list.setLocked(false);
    EXPECT_EQ(changes.size(), 5u);
}

// Undo: removed rows go back to their own places, with their selection and state, also when
// later removals were taken back first and when rows were appended meanwhile; a locked list
// refuses.
TEST(ItemList, RemovedRowsGoBackWhereTheyWere) {
    ItemList list;
    list.append(
        {item("同名", "1"), item("b", "2"), item("同名", "3"), item("d", "4"), item("e", "5")});
    // States are accepted only while the list is locked, so the lock is held just long enough to
    // mark "d" as failed.
    list.setLocked(true);
    list.setState(3, ItemState::Failed, "遇到安全验证");
    list.setLocked(false);

    // The name of row 2 removes row 0, and row 3 removes itself, leaving b, 同名 (ID 3) and e.
    list.setSelection({2, 3});  // the lower 同名 selected: the upper one goes
    ItemList::RemovedRows first;
    ASSERT_EQ(list.deleteSelected(&first), 2u);
    EXPECT_EQ(names(list), (std::vector<std::string>{"b", "同名", "e"}));
    // Replaces the earlier selection, which 同名 (ID 3) still carried, so only "e" is deleted next.
    list.setSelection({2});
    ItemList::RemovedRows second;
    ASSERT_EQ(list.deleteSelected(&second), 1u);
    list.append(item("f", "6"));

    list.setLocked(true);
    EXPECT_FALSE(list.putBack(second));
    list.setLocked(false);
    // The removals are undone newest first. "e" returns to index 2, giving b, 同名, e, f; then 同名
    // (ID 1) and "d" return to indexes 0 and 3.
    ASSERT_TRUE(list.putBack(second));
    ASSERT_TRUE(list.putBack(first));
    EXPECT_EQ(names(list), (std::vector<std::string>{"同名", "b", "同名", "d", "e", "f"}));
    EXPECT_EQ(list.cell(0, ItemColumn::Id), "1");
    // The restored 同名 (ID 1) is not selected because it wasn't when it was removed; only its
    // namesake was.
    EXPECT_EQ(list.selectedRows(), (std::vector<std::size_t>{3, 4}));  // d and e
    // Locking puts the states of the rows in the list back to Waiting, but "d" was out of the list
    // during the last lock, so its failure and reason came back with it.
    EXPECT_EQ(list.state(3), (ItemRowState{ItemState::Failed, "遇到安全验证"}));

    ItemList::RemovedRows all;
    ASSERT_TRUE(list.clear(&all));
    EXPECT_EQ(all.size(), 6u);
    // "g" arrives while the list is empty and still ends up last, since the six restored rows take
    // indexes 0 to 5 again.
    list.append(item("g", "7"));
    ASSERT_TRUE(list.putBack(all));
    EXPECT_EQ(names(list), (std::vector<std::string>{"同名", "b", "同名", "d", "e", "f", "g"}));
}

// A row's state is the run's to set while the list is locked; it stays after the run and
// goes back to Waiting when the next run locks the list.
TEST(ItemList, RowStatesBelongToTheRun) {
    ItemList list;
    list.append({item("a", "1"), item("b", "2")});
    std::vector<ItemListChange> changes;
    list.addListener([&](const ItemListChange& change) { changes.push_back(change); });

    list.setState(0, ItemState::Working);  // no run: ignored
    // Compared with a default ItemRowState, which is the Waiting state without a reason.
    EXPECT_EQ(list.state(0), ItemRowState{});
    list.setLocked(true);
    list.setState(1, ItemState::Failed, "详情页上没有宝贝标题");
    list.setState(1, ItemState::Failed, "详情页上没有宝贝标题");  // unchanged: no notice
    list.setState(7, ItemState::Working);                         // out of range
    list.setLocked(false);
    EXPECT_EQ(list.state(1), (ItemRowState{ItemState::Failed, "详情页上没有宝贝标题"}));
    // Deleting "a" moves "b" from index 1 to 0, and its Failed state has to follow it.
    list.setSelection({0});
    list.deleteSelected();
    EXPECT_EQ(list.state(0).state, ItemState::Failed);  // the state moved with its row

    // Drops the notices so far, so that only those of the next lock are counted.
    changes.clear();
    list.setLocked(true);
    EXPECT_EQ(list.state(0), ItemRowState{});
    // The reset of the one failed row is announced before the lock, so a listener told of the lock
    // has already heard that the old state is gone.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, ItemListChange::Kind::StateChanged);
    EXPECT_EQ(changes[0].count, 1u);
    EXPECT_EQ(changes[1].kind, ItemListChange::Kind::LockChanged);
}

}  // namespace
}  // namespace quobix
