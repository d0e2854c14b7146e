#pragma once
// The run's events as the session passes them on: a security check first points the login
// window's address at the item's detail page, then reaches the front end, so the window the
// seller opens next shows the page to solve the check on.

#include "harvest/run/run_events.h"
#include "session/login_address.h"

namespace quobix {

class LoginTrackingEvents final : public RunEvents {
public:
    LoginTrackingEvents(RunEvents& frontEnd, LoginAddress& loginAddress)
        : m_frontEnd(frontEnd), m_loginAddress(loginAddress) {}

    void runPhaseChanged(RunPhase phase) override { m_frontEnd.runPhaseChanged(phase); }
    void pauseCaptionChanged(std::string_view caption) override {
        m_frontEnd.pauseCaptionChanged(caption);
    }
    void securityCheck(const std::string& loginAddress) override {
        m_loginAddress.set(loginAddress);
        m_frontEnd.securityCheck(loginAddress);
    }
    void itemStateChanged(std::size_t itemNumber, std::size_t listRow, ItemState state,
                          std::string_view reason) override {
        m_frontEnd.itemStateChanged(itemNumber, listRow, state, reason);
    }
    void progress(std::size_t done, std::size_t total) override {
        m_frontEnd.progress(done, total);
    }
    void progressFigures(const RunProgressFigures& figures) override {
        m_frontEnd.progressFigures(figures);
    }
    void savePathChanged(const std::string& path) override { m_frontEnd.savePathChanged(path); }
    void summary(const RunSummary& summary) override { m_frontEnd.summary(summary); }

private:
    RunEvents& m_frontEnd;
    LoginAddress& m_loginAddress;
};

}  // namespace quobix
