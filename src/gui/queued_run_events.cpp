#include "gui/queued_run_events.h"

#include <algorithm>
#include <utility>

#include "session/item_rows.h"

namespace quobix {
namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QueuedRunEvents::QueuedRunEvents(ItemList& itemList, QObject* parent)
    : QObject(parent), m_itemList(itemList) {
    m_progressTimer.setSingleShot(true);
    connect(&m_progressTimer, &QTimer::timeout, this, &QueuedRunEvents::emitProgress);
}

// Every lambda holds copies: the caller's values may be gone when the queue gets to it.
// With `this` as context, a call still queued when this object goes is dropped.

void QueuedRunEvents::runPhaseChanged(RunPhase phase) {
    QMetaObject::invokeMethod(
        this,
        [this, phase] {
            // The phase first: a run that starts resets the bar, and the progress held back
            // is already the new run's.
            emit phaseChanged(phase);
            emitProgress();
        },
        Qt::QueuedConnection);
}

void QueuedRunEvents::pauseCaptionChanged(std::string_view caption) {
    QMetaObject::invokeMethod(
        this, [this, text = fromUtf8(caption)] { emit pauseCaptionSet(text); },
        Qt::QueuedConnection);
}

void QueuedRunEvents::securityCheck(const std::string& loginAddress) {
    QMetaObject::invokeMethod(
        this, [this, address = fromUtf8(loginAddress)] { emit securityCheckMet(address); },
        Qt::QueuedConnection);
}

void QueuedRunEvents::itemStateChanged(std::size_t, std::size_t listRow, ItemState state,
                                       std::string_view reason) {
    m_itemList.setState(listRow, state, std::string(reason));
}

void QueuedRunEvents::progress(std::size_t done, std::size_t total) {
    bool queue = false;
    {
        const std::lock_guard lock(m_progressMutex);
        // Workers report in whatever order they get here; the figure only grows in a run.
        m_progressDone = m_progressHeld ? std::max<qulonglong>(m_progressDone, done) : done;
        m_progressTotal = total;
        m_progressHeld = true;
        queue = !m_progressQueued;
        m_progressQueued = true;
    }
    if (queue) {
        QMetaObject::invokeMethod(
            this, [this] { scheduleProgress(); }, Qt::QueuedConnection);
    }
}

void QueuedRunEvents::progressFigures(const RunProgressFigures& figures) {
    bool queue = false;
    {
        const std::lock_guard lock(m_progressMutex);
        // The tracker sends them in order: the newest is the one to show.
        m_figures = figures;
        queue = !m_progressQueued;
        m_progressQueued = true;
    }
    if (queue) {
        QMetaObject::invokeMethod(
            this, [this] { scheduleProgress(); }, Qt::QueuedConnection);
    }
}

void QueuedRunEvents::scheduleProgress() {
    {
        const std::lock_guard lock(m_progressMutex);
        m_progressQueued = false;
    }
    if (m_progressTimer.isActive()) {
        return;
    }
    const auto interval = static_cast<qint64>(kProgressInterval.count());
    const qint64 since = m_sinceProgress.isValid() ? m_sinceProgress.elapsed() : interval;
    if (since >= interval) {
        emitProgress();
    } else {
        m_progressTimer.start(static_cast<int>(interval - since));
    }
}

void QueuedRunEvents::emitProgress() {
    m_progressTimer.stop();
    qulonglong done = 0;
    qulonglong total = 0;
    bool held = false;
    std::optional<RunProgressFigures> figures;
    {
        const std::lock_guard lock(m_progressMutex);
        held = std::exchange(m_progressHeld, false);
        figures = std::exchange(m_figures, std::nullopt);
        done = m_progressDone;
        total = m_progressTotal;
    }
    if (!held && !figures) {
        return;
    }
    m_sinceProgress.start();
    if (held) {
        emit progressMade(done, total);
    }
    if (figures) {
        emit figuresMade(*figures);
    }
}

void QueuedRunEvents::savePathChanged(const std::string& text) {
    QMetaObject::invokeMethod(
        this, [this, path = fromUtf8(text)] { emit savePathSet(path); }, Qt::QueuedConnection);
}

void QueuedRunEvents::summary(const RunSummary& summary) {
    QMetaObject::invokeMethod(
        this,
        [this, summary] {
            emitProgress();
            emit summaryReady(summary);
        },
        Qt::QueuedConnection);
}

}  // namespace quobix
