#pragma once
// The desktop program's RunEvents: every call of a run, whichever thread makes it, is queued
// onto the thread this object lives on (the user-interface thread) and comes out there as a
// signal. A call never waits for the user-interface thread, so a worker can report while the
// user-interface thread itself waits for the run to end.
//
// Calls made on the user-interface thread are queued too: the pause button's caption must
// come out in the order the run set it, also when a worker's "继续" is still on its way.
//
// Progress comes out at most every kProgressInterval, the newest figure only: workers report
// every item, and the bar needs no more than a few repaints a second. A phase change brings
// out the progress still held back right after it, the summary right before it, so the bar
// never lags the run.
//
// Item states are the one exception: they go into the Item list on the reporting thread, so
// each state is on its row before the run's finishing takes rows out of the list, and moves
// with its row from then on. The list's own change notice carries it to the view on the
// user-interface thread.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <mutex>
#include <optional>

#include "session/run_events.h"

namespace quobix {

class ItemList;

inline constexpr std::chrono::milliseconds kProgressInterval{500};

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
    void progressFigures(const RunProgressFigures& figures) override;
    void savePathChanged(const std::string& text) override;
    void summary(const RunSummary& summary) override;

signals:
    void phaseChanged(quobix::RunPhase phase);
    void pauseCaptionSet(const QString& caption);
    void securityCheckMet(const QString& loginAddress);
    void progressMade(qulonglong done, qulonglong total);
    // Comes out with the progress, held back the same way.
    void figuresMade(const quobix::RunProgressFigures& figures);
    void savePathSet(const QString& text);
    void summaryReady(const quobix::RunSummary& summary);

private:
    // On the user-interface thread: emits progressMade now or when the interval is up.
    void scheduleProgress();
    // Emits the progress held back, if any.
    void emitProgress();

    std::mutex m_progressMutex;
    qulonglong m_progressDone = 0;
    qulonglong m_progressTotal = 0;
    bool m_progressHeld = false;                  // a figure waits to come out
    std::optional<RunProgressFigures> m_figures;  // the newest, when it waits to come out
    bool m_progressQueued = false;                // a call to scheduleProgress is on its way
    QTimer m_progressTimer;
    QElapsedTimer m_sinceProgress;

    ItemList& m_itemList;
};

}  // namespace quobix
