#include "cli/console_progress.h"

#include <iostream>

#include "base/terminal.h"

namespace quobix::cli {
namespace {

// Back to the line's start and clear it.
constexpr const char* kWipeLine = "\r\x1b[K";

}  // namespace

bool isTerminal(const std::ostream& stream) {
    if (&stream == &std::cerr) {
        return quobix::isTerminal(StandardStream::Error);
    }
    if (&stream == &std::cout) {
        return quobix::isTerminal(StandardStream::Output);
    }
    return false;
}

ConsoleProgress::ConsoleProgress(std::ostream& err, std::mutex& outMutex, bool terminal)
    : m_err(err), m_outMutex(outMutex), m_terminal(terminal) {}

void ConsoleProgress::show(const RunProgressFigures& figures) {
    const std::lock_guard lock(m_outMutex);
    const std::string text = "进度：" + progressText(figures);
    if (m_terminal) {
        m_line = text;
        m_err << kWipeLine << m_line << std::flush;
        return;
    }
    const bool pauseChanged = figures.paused != m_paused;
    m_paused = figures.paused;
    if (m_milestones.due(figures.done, figures.total) || pauseChanged) {
        m_err << text << "\n" << std::flush;
    }
}

void ConsoleProgress::end() {
    const std::lock_guard lock(m_outMutex);
    if (m_terminal && !m_line.empty()) {
        m_err << "\n" << std::flush;
        m_line.clear();
    }
}

void ConsoleProgress::wipe() {
    if (m_terminal && !m_line.empty()) {
        m_err << kWipeLine << std::flush;
    }
}

void ConsoleProgress::redraw() {
    if (m_terminal && !m_line.empty()) {
        m_err << m_line << std::flush;
    }
}

}  // namespace quobix::cli
