#include "gui/queued_run_events.h"

#include "collect/item_list.h"

namespace quobix {
namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QueuedRunEvents::QueuedRunEvents(ItemList& itemList, QObject* parent)
    : QObject(parent), m_itemList(itemList) {}

// Every lambda holds copies: the caller's values may be gone when the queue gets to it.
// With `this` as context, a call still queued when this object goes is dropped.

void QueuedRunEvents::runPhaseChanged(RunPhase phase) {
    QMetaObject::invokeMethod(
        this, [this, phase] { emit phaseChanged(phase); }, Qt::QueuedConnection);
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
    QMetaObject::invokeMethod(
        this, [this, done, total] { emit progressMade(done, total); }, Qt::QueuedConnection);
}

void QueuedRunEvents::savePathChanged(const std::string& text) {
    QMetaObject::invokeMethod(
        this, [this, path = fromUtf8(text)] { emit savePathSet(path); }, Qt::QueuedConnection);
}

void QueuedRunEvents::summary(const RunSummary& summary) {
    QMetaObject::invokeMethod(
        this, [this, summary] { emit summaryReady(summary); }, Qt::QueuedConnection);
}

}  // namespace quobix
