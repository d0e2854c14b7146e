#pragma once
// The run's events as the session passes them on, with the run's figures worked out from
// them: items through, items failed, the pause, and the time left (time_left.h). Every event
// reaches the front end as it came; the figures follow each item that is through and each
// pause or resume, in the order the changes happened.

#include <mutex>

#include "harvest/run/run_events.h"
#include "session/time_left.h"

namespace quobix {

class ProgressTrackingEvents final : public RunEvents {
public:
    explicit ProgressTrackingEvents(RunEvents& frontEnd, TimeLeftEstimate::Clock clock = {});

    void runPhaseChanged(RunPhase phase) override;
    void pauseCaptionChanged(std::string_view caption) override;
    void securityCheck(const std::string& loginAddress) override {
        m_frontEnd.securityCheck(loginAddress);
    }
    void itemStateChanged(std::size_t itemNumber, std::size_t listRow, ItemState state,
                          std::string_view reason) override;
    void progress(std::size_t done, std::size_t total) override;
    void progressFigures(const RunProgressFigures& figures) override {
        m_frontEnd.progressFigures(figures);
    }
    void savePathChanged(const std::string& path) override { m_frontEnd.savePathChanged(path); }
    void summary(const RunSummary& summary) override { m_frontEnd.summary(summary); }

private:
    // Under m_mutex: the figures with the time left as of now, to the front end.
    void announce();

    RunEvents& m_frontEnd;
    std::mutex m_mutex;
    TimeLeftEstimate m_estimate;
    RunProgressFigures m_figures;
    bool m_running = false;
    bool m_started = false;  // the run's first progress came: its items done before are known
};

}  // namespace quobix
