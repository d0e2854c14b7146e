#pragma once
// The Run log: lines appended at its end, never removed. Every line opens with the Log time
// stamp and ends with CR LF. Front ends implement the sink (the GUI appends to its log box
// on the UI thread, the CLI prints); the core forms the lines.

#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quobix {

// The line for `message`: Log time stamp + message + CR LF. A message that already ends
// with CR LF gets no second one, so both "文件写成功！" and " 文件写成功！\r\n" give the
// same line. Other line breaks inside or at the end of the message are kept as they are.
std::string formatLogLine(std::string_view message, const std::tm& localTime);
std::string formatLogLine(std::string_view message);  // the local time now

class RunLog {
public:
    virtual ~RunLog() = default;

    // Forms the line with the current time and appends it. Safe from any thread: lines are
    // handed to the sink one at a time, so lines of different workers never interleave.
    void log(std::string_view message);
    void log(std::string_view message, const std::tm& localTime);

    // Appends a line already formed by formatLogLine, under the same serialisation.
    void append(const std::string& line);

protected:
    // One whole line, time stamp first and CR LF last. Never called by two threads at once.
    virtual void appendLine(const std::string& line) = 0;

private:
    std::mutex m_mutex;
};

// A Run log that keeps its lines in memory (for the command line and tests).
class MemoryRunLog : public RunLog {
public:
    std::vector<std::string> lines() const;
    std::string text() const;  // every line, in order

protected:
    void appendLine(const std::string& line) override;

private:
    mutable std::mutex m_linesMutex;
    std::vector<std::string> m_lines;
};

}  // namespace quobix
