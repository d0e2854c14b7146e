#include "session/copied_offer_notes.h"

#include "catalogue/catalogue.h"
#include "collect/item_list.h"
#include "shell/run_log.h"

namespace quobix {

CopiedOfferNotes::CopiedOfferNotes(ItemList& list, CatalogueHandle& catalogue, RunLog& log)
    : m_list(list), m_catalogue(catalogue), m_log(log) {
    m_listener = m_list.addListener([this](const ItemListChange& change) {
        if (change.kind == ItemListChange::Kind::Appended) {
            rowsAppended(change.first, change.count);
        }
    });
}

CopiedOfferNotes::~CopiedOfferNotes() {
    m_list.removeListener(m_listener);
}

void CopiedOfferNotes::rowsAppended(std::size_t first, std::size_t count) {
    const std::shared_ptr<Catalogue> catalogue = m_catalogue.get();
    if (!catalogue) {
        return;
    }
    for (std::size_t index = first; index < first + count; ++index) {
        const std::string id = m_list.cell(index, ItemColumn::Id);
        if (id.empty()) {
            continue;
        }
        if (const std::optional<CopyRecord> copy = catalogue->lastCopy(id)) {
            m_log.log(" " + id + " " + alreadyCopiedLine(*copy));
            m_list.setState(index, ItemState::Copied);
        }
    }
}

}  // namespace quobix
