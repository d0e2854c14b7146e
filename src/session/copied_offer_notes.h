#pragma once
// Tells the seller, as rows come into the Item list, which of their offers were copied
// before: the Run log line "已复制过：<time> → <package>" and the row's state 已复制, which
// holds until the next run starts.

#include "session/offer_catalogue.h"

namespace quobix {

class ItemList;
class RunLog;

class CopiedOfferNotes {
public:
    CopiedOfferNotes(ItemList& list, CatalogueHandle& catalogue, RunLog& log);
    ~CopiedOfferNotes();
    CopiedOfferNotes(const CopiedOfferNotes&) = delete;
    CopiedOfferNotes& operator=(const CopiedOfferNotes&) = delete;

private:
    void rowsAppended(std::size_t first, std::size_t count);

    ItemList& m_list;
    CatalogueHandle& m_catalogue;
    RunLog& m_log;
    int m_listener = 0;
};

}  // namespace quobix
