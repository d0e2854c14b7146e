/*
 * Turns messages into finished log lines and hands them to a sink one at a time. Both log
 * overloads stamp the message first and then pass through append, whose lock covers the call to
 * appendLine.
 */
#include "shell/run_log.h"

#include "text/time_stamps.h"

namespace quobix {
namespace {

std::string withLineEnd(std::string line) {
    if (!line.ends_with("\r\n")) {
        line += "\r\n";
    }
    return line;
}

}  // namespace

std::string formatLogLine(std::string_view message, const std::tm& localTime) {
    return withLineEnd(logTimeStamp(localTime) + std::string(message));
}

std::string formatLogLine(std::string_view message) {
    return withLineEnd(logTimeStamp() + std::string(message));
}

void RunLog::log(std::string_view message) {
    append(formatLogLine(message));
}

void RunLog::log(std::string_view message, const std::tm& localTime) {
    append(formatLogLine(message, localTime));
}

void RunLog::append(const std::string& line) {
    std::lock_guard lock(m_mutex);
    appendLine(line);
}

std::vector<std::string> MemoryRunLog::lines() const {
    std::lock_guard lock(m_linesMutex);
    return m_lines;
}

std::string MemoryRunLog::text() const {
    std::lock_guard lock(m_linesMutex);
    std::string all;
    for (const std::string& line : m_lines) {
        all += line;
    }
    return all;
}

// Runs with the base class's private m_mutex already held. lines() and text() can't take that one,
// so m_linesMutex is what keeps them from reading while push_back moves the vector.
void MemoryRunLog::appendLine(const std::string& line) {
    std::lock_guard lock(m_linesMutex);
    m_lines.push_back(line);
}

}  // namespace quobix
