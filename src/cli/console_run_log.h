#pragma once
// The Run log on standard output: every line whole, with LF alone as a terminal wants it.

#include <iosfwd>
#include <mutex>
#include <string>

#include "shell/run_log.h"

namespace quobix::cli {

class ConsoleProgress;

class ConsoleRunLog : public RunLog {
public:
    // `outMutex` is held for each line, so that other output sharing `out` never splits one.
    // A progress line drawn on the same terminal is wiped for each line and drawn after it.
    ConsoleRunLog(std::ostream& out, std::mutex& outMutex, ConsoleProgress* progress = nullptr)
        : m_out(out), m_outMutex(outMutex), m_progress(progress) {}

protected:
    void appendLine(const std::string& line) override;

private:
    std::ostream& m_out;
    std::mutex& m_outMutex;
    ConsoleProgress* m_progress;
};

}  // namespace quobix::cli
