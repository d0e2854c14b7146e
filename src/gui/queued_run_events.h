#pragma once
// The desktop program's RunEvents: every call of a run, whichever thread makes it, is queued
// onto the thread this object lives on (the user-interface thread) and comes out there as a
// signal. A call never waits for the user-interface thread, so a worker can report while the
// user-interface thread itself waits for the run to end.
//
// Calls made on the user-interface thread are queued too: the pause button's caption must
// come out in the order the run set it, also when a worker's "继续" is still on its way.
//
// Item states are the one exception: they go into the Item list on the reporting thread, so
// each state is on its row before the run's finishing takes rows out of the list, and moves
// with its row from then on. The list's own change notice carries it to the view on the
// user-interface thread.

#include <QObject>
#include <QString>

#include "harvest/run/run_events.h"

namespace quobix {

class ItemList;

class QueuedRunEvents : public QObject, public RunEvents {
    Q_OBJECT
public:
    // `itemList` is the list the runs harvest; it keeps the items' states.
    explicit QueuedRunEvents(ItemList& itemList, QObject* parent = nullptr);

    void runPhaseChanged(RunPhase phase) override;
    void pauseCaptionChanged(std::string_view caption) override;
    void securityCheck(const std::string& loginAddress) override;
    void itemStateChanged(std::size_t itemNumber, std::size_t listRow, ItemState state,
                          std::string_view reason) override;
    void progress(std::size_t done, std::size_t total) override;
    void savePathChanged(const std::string& text) override;
    void summary(const RunSummary& summary) override;

signals:
    void phaseChanged(quobix::RunPhase phase);
    void pauseCaptionSet(const QString& caption);
    void securityCheckMet(const QString& loginAddress);
    void progressMade(qulonglong done, qulonglong total);
    void savePathSet(const QString& text);
    void summaryReady(const quobix::RunSummary& summary);

private:
    ItemList& m_itemList;
};

}  // namespace quobix
