#pragma once
// A program of the build run as a child process, on POSIX systems and Windows alike: its
// standard output and error go to files of its own, its standard input reads nothing, and it
// gets this process's environment. A test stops it as a user would, with Ctrl-C, or kills it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quobix::test {

class ChildProcess {
public:
    // Starts `program` with `arguments` (UTF-8), its standard output written to `outFile`
    // and its standard error to `errFile`. A start that fails fails the test; the object then
    // stands for a process that died at once.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 std::filesystem::path outFile, std::filesystem::path errFile);
    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess();  // kills it if it still runs, and waits for its end

    // Ctrl-C at its console: SIGINT on POSIX systems. On Windows the child has a console of
    // its own (a pseudo console, so that no window is needed), and CTRL_C_EVENT goes to that
    // console as the console sends it when the key is pressed there.
    void interrupt();
    // Ends it at once, with no chance to clean up: SIGKILL, or TerminateProcess.
    void kill();

    // Waits for its end, up to the hang guard: its exit code, -1 when it did not exit by
    // itself (killed, or ended by a signal or an exception), nothing while it still runs.
    std::optional<int> waitForEnd();

    // What it has written so far to its standard output and error, as text: the CR LF that
    // Windows' text mode writes for a line end reads as "\n".
    std::string out() const;
    std::string err() const;

private:
    struct System;  // the system's handles of the process, and what it needs beside them
    std::unique_ptr<System> m_system;
    std::filesystem::path m_outFile;
    std::filesystem::path m_errFile;
    std::optional<int> m_exitCode;
};

}  // namespace quobix::test
