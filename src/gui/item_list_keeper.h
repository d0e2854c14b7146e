#pragma once
// Keeps the Item list in the options folder while the program runs: the kept rows come back
// at start, and every change is written once the command that made it is through (one write
// for a whole import, a pasted batch or a listing page, not one per row).

#include <QObject>
#include <atomic>
#include <filesystem>

#include "session/item_rows.h"

class QWidget;

namespace quobix {

class DialogProvider;
class ItemList;

class ItemListKeeper : public QObject {
    Q_OBJECT
public:
    // Loads the kept list into `list` (a kept list that cannot be read is reported through
    // `dialogs` over `parent`) and keeps it from then on.
    ItemListKeeper(ItemList& list, const std::filesystem::path& optionsDir, DialogProvider& dialogs,
                   QWidget* parent);
    ~ItemListKeeper() override;  // writes a change still waiting

    // Writes the list now; false when it could not be written (from any thread).
    bool save();

private:
    void scheduleSave();

    ItemList& m_list;
    KeptItemList m_store;
    int m_listener = -1;
    std::atomic<bool> m_pending{false};
};

}  // namespace quobix
