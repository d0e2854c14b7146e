#pragma once
// The run's progress line on the command line, on standard error beside the Run log on
// standard output. On a terminal one line is redrawn in place, wiped before each Run log
// line and drawn again after it; anywhere else (a pipe, a file) a whole line is written per
// tenth of the run (ProgressMilestones), and whenever the run pauses or resumes.

#include <iosfwd>
#include <mutex>
#include <string>

#include "session/progress_text.h"
#include "session/run_events.h"

namespace quobix::cli {

// Whether `stream` is the process's standard output or error and that is a terminal.
bool isTerminal(const std::ostream& stream);

class ConsoleProgress {
public:
    // `outMutex` is the one the Run log holds for each line.
    ConsoleProgress(std::ostream& err, std::mutex& outMutex, bool terminal);

    void show(const RunProgressFigures& figures);
    // The run is over: a line drawn in place is closed, so what follows starts on its own.
    void end();

    // Other output is about to go to the terminal, with outMutex held: the line goes, and
    // comes back with redraw().
    void wipe();
    void redraw();

private:
    std::ostream& m_err;
    std::mutex& m_outMutex;
    bool m_terminal;
    std::string m_line;  // drawn on the terminal now; empty when none is
    ProgressMilestones m_milestones;
    bool m_paused = false;
};

}  // namespace quobix::cli
