#include "cli/console_run_log.h"

#include <ostream>

#include "cli/console_progress.h"

namespace quobix::cli {

void ConsoleRunLog::appendLine(const std::string& line) {
    std::string text = line;
    if (text.ends_with("\r\n")) {
        text.erase(text.size() - 2);
        text += '\n';
    }
    std::lock_guard lock(m_outMutex);
    if (m_progress != nullptr) {
        m_progress->wipe();
    }
    m_out << text << std::flush;
    if (m_progress != nullptr) {
        m_progress->redraw();
    }
}

}  // namespace quobix::cli
