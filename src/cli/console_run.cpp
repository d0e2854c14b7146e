#include "cli/console_run.h"

#include <ostream>

#include "cli/console_progress.h"
#include "session/summary_text.h"

namespace quobix::cli {

void ConsoleEvents::runPhaseChanged(RunPhase phase) {
    if (m_progress != nullptr && phase == RunPhase::Idle) {
        m_progress->end();
    }
}

void ConsoleEvents::progressFigures(const RunProgressFigures& figures) {
    if (m_progress != nullptr) {
        m_progress->show(figures);
    }
}

void ConsoleEvents::summary(const RunSummary& summary) {
    if (m_progress != nullptr) {
        m_progress->end();
    }
    std::lock_guard lock(m_outMutex);
    m_out << summaryConsoleText(summary) << "\n" << std::flush;
}

void ConsoleDialogs::showMessage(const UserMessage& message) {
    m_err << message.title << " " << message.text << "\n";
}

void ConsoleDialogs::refuseAppend(const std::string& file, PackageKind kind) {
    m_err << "--append：" << file << " 不是" << packageKindName(kind)
          << "数据包，本次的宝贝不能追加进去。请给另一个 --out。\n";
}

}  // namespace quobix::cli
