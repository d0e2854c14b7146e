/*
 * Stands between a run and its front end, passing events on and deriving the figures it announces.
 * The Running phase clears the figures, the first progress after it starts the estimate, and later
 * progress or a change of pause announces again. One mutex guards figures, flags and estimate. It
 * is still held while announce() calls the front end, so progressFigures there must not call back
 * into a method here that locks it.
 */
#include "session/progress_tracking_events.h"

#include <algorithm>
#include <utility>

namespace quobix {

ProgressTrackingEvents::ProgressTrackingEvents(RunEvents& frontEnd, TimeLeftEstimate::Clock clock)
    : m_frontEnd(frontEnd),
      m_estimate(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }) {}

void ProgressTrackingEvents::runPhaseChanged(RunPhase phase) {
    {
        const std::lock_guard lock(m_mutex);
        m_running = phase == RunPhase::Running;
        if (m_running) {
            // The run's first progress gives its total and the items done before it.
            m_started = false;
            m_figures = {};
        }
    }
    m_frontEnd.runPhaseChanged(phase);
}

void ProgressTrackingEvents::pauseCaptionChanged(std::string_view caption) {
    m_frontEnd.pauseCaptionChanged(caption);
    const std::lock_guard lock(m_mutex);
    // A caption that offers to resume is what marks the run as paused.
    const bool paused = caption == kResumeCaption;
    m_estimate.setPaused(paused);
    if (m_figures.paused != paused) {
        m_figures.paused = paused;
        if (m_running && m_started) {
            announce();
        }
    }
}

void ProgressTrackingEvents::itemStateChanged(std::size_t itemNumber, std::size_t listRow,
                                              ItemState state, std::string_view reason) {
    if (state == ItemState::Failed) {
        // Counted now, shown with the progress that follows every item through.
        const std::lock_guard lock(m_mutex);
        ++m_figures.failed;
    }
    m_frontEnd.itemStateChanged(itemNumber, listRow, state, reason);
}

void ProgressTrackingEvents::progress(std::size_t done, std::size_t total) {
    m_frontEnd.progress(done, total);
    const std::lock_guard lock(m_mutex);
    if (!m_running) {
        return;
    }
    if (!m_started) {
        m_started = true;
        m_estimate.start(done);
        // A pause may come before the first progress, so the estimate is told of it again after
        // its start.
        m_estimate.setPaused(m_figures.paused);
    }
    // A count of 4 arriving after 5 leaves 5 shown.
    m_figures.done = std::max(m_figures.done, done);
    m_figures.total = total;
    announce();
}

void ProgressTrackingEvents::announce() {
    m_figures.timeLeft = m_estimate.timeLeft(m_figures.done, m_figures.total);
    m_frontEnd.progressFigures(m_figures);
}

}  // namespace quobix
