/*
 * Writes each log line and flushes it while holding the shared mutex.
 */
#include "cli/console_run_log.h"

#include <ostream>

namespace quobix::cli {

void ConsoleRunLog::appendLine(const std::string& line) {
    std::string text = line;
    // Text without a final CRLF gains no newline.
    if (text.ends_with("\r\n")) {
        text.erase(text.size() - 2);
        text += '\n';
    }
    std::lock_guard lock(m_outMutex);
    m_out << text << std::flush;
}

}  // namespace quobix::cli
