#include "gui/item_list_keeper.h"

#include <QMetaObject>

#include "gui/dialog_provider.h"
#include "session/item_rows.h"

namespace quobix {

ItemListKeeper::ItemListKeeper(ItemList& list, const std::filesystem::path& optionsDir,
                               DialogProvider& dialogs, QWidget* parent)
    : m_list(list), m_store(list, optionsDir) {
    if (const Status loaded = m_store.load(); !loaded) {
        showMessage(dialogs, parent, failureMessage(loaded.failure()));
    }
    m_listener = m_list.addListener([this](const ItemListChange& change) {
        if (change.kind == ItemListChange::Kind::Appended ||
            change.kind == ItemListChange::Kind::Reset) {
            scheduleSave();
        }
    });
}

ItemListKeeper::~ItemListKeeper() {
    m_list.removeListener(m_listener);
    if (m_pending.exchange(false)) {
        // The last chance: a list that cannot be written now is not kept.
        static_cast<void>(m_store.save());
    }
}

bool ItemListKeeper::save() {
    return m_store.save().ok();
}

void ItemListKeeper::scheduleSave() {
    // Changes may come from a worker (the end of a run); the write happens on the
    // user-interface thread once the events already queued, the rest of the command, are
    // through. Further changes until then ride on the same write.
    if (m_pending.exchange(true)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            // A list that could not be written is written again with its next change.
            static_cast<void>(m_store.save());
        },
        Qt::QueuedConnection);
}

}  // namespace quobix
