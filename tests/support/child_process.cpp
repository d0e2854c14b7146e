/*
 * Starts a program with its output and error sent to two files, then signals it, waits for it and
 * reads those files back. The constructor, interrupt(), kill() and waitForEnd() are written twice,
 * over CreateProcessW with a pseudo console on Windows and over posix_spawn elsewhere; the members
 * after them are shared. What they turn on is m_exitCode: while it is empty the process may still
 * run or has not been collected, and once it is set none of them touches the process again. A
 * failed start sets it to -1 at once.
 */
#ifdef _WIN32
// The pseudo console came with Windows 10 1809.
#define _WIN32_WINNT 0x0A00
// Both macros must stand before the first include: windows.h reads them, whichever header pulls it
// in, to decide whether the pseudo console functions are declared.
#define NTDDI_VERSION 0x0A000006
#endif

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

#include "support/files.h"
#include "support/waiting.h"
#include "text/strings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program; posix_spawn gets it below, so the
// child sees this process's environment.
extern char** environ;
#endif

namespace quobix::test {

namespace fs = std::filesystem;

namespace {

std::string childText(const fs::path& file) {
#ifdef _WIN32
    return replaceAll(fileBytes(file), "\r\n", "\n");
#else
    return fileBytes(file);
#endif
}

}  // namespace

#ifdef _WIN32

// Owns the handles below and so cannot be copied. The constructor fills them one by one, and an
// early return there leaves the rest at null or INVALID_HANDLE_VALUE, which the destructor skips.
struct ChildProcess::System {
    HANDLE process = nullptr;
    DWORD id = 0;
    bool killed = false;
    // The child's console: it reads from a pipe whose other end is held until the end (an
    // input that ended would close it), and what it would show goes nowhere.
    HPCON console = nullptr;
    HANDLE consoleInput = nullptr;
    HANDLE consoleInputWriting = nullptr;
    HANDLE consoleOutput = INVALID_HANDLE_VALUE;

    System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;
    // The console goes first, while the pipe and the output it works with are still open.
    ~System() {
        if (console != nullptr) {
            ::ClosePseudoConsole(console);
        }
        for (HANDLE handle : {process, consoleInput, consoleInputWriting, consoleOutput}) {
            if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
                ::CloseHandle(handle);
            }
        }
    }
};

namespace {

std::wstring wide(const std::string& utf8) {
    // MultiByteToWideChar reports a length of zero as an error, so empty text is answered before
    // it.
    if (utf8.empty()) {
        return {};
    }
    // The first call only counts the UTF-16 units. With an explicit length no terminating null is
    // counted, so the string gets exactly the text.
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                          size);
    return text;
}

// `argument` on a command line so that the C runtime's parser reads it back as it is: in
// quotes, with the backslashes before a quote (or the closing one) doubled.
std::wstring quoted(const std::wstring& argument) {
    // An empty argument must be quoted, or it would vanish between two spaces and shift those
    // after it.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: one backslash and a quote become three
        // backslashes and a quote (1 * 2 + 1), while the one in C:\x is copied as it is.
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text.push_back(c);
    }
    // Here the closing quote follows, so a path ending in one backslash ends in two; otherwise
    // that quote would be read as part of the argument.
    text.append(backslashes * 2, L'\\');
    text.push_back(L'"');
    return text;
}

// A handle the child inherits; others may read, write and remove the file meanwhile, as on
// POSIX systems.
HANDLE inheritedFile(const fs::path& file, DWORD access, DWORD creation) {
    // TRUE makes the handle inheritable, which the handle list given to CreateProcessW requires of
    // its entries.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    return ::CreateFileW(file.wstring().c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                         creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Whether a call that opens something gave a handle.
bool usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

ChildProcess::ChildProcess(const fs::path& program, const std::vector<std::string>& arguments,
                           fs::path outFile, fs::path errFile)
    : m_system(std::make_unique<System>()),
      m_outFile(std::move(outFile)),
      m_errFile(std::move(errFile)) {
    System& system = *m_system;
    // Setting -1 makes interrupt(), kill() and waitForEnd() return before they would use the null
    // process handle.
    const auto fail = [&](const char* what) {
        ADD_FAILURE() << program << " not started: " << what << " (" << ::GetLastError() << ")";
        m_exitCode = -1;
    };
    if (!::CreatePipe(&system.consoleInput, &system.consoleInputWriting, nullptr, 0)) {
        fail("no pipe for its console");
        return;
    }
    system.consoleOutput = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    if (!usable(system.consoleOutput) ||
        FAILED(::CreatePseudoConsole(COORD{80, 25}, system.consoleInput, system.consoleOutput, 0,
                                     &system.console))) {
        fail("no console");
        return;
    }

    HANDLE in = inheritedFile("NUL", GENERIC_READ, OPEN_EXISTING);
    // CREATE_ALWAYS empties a file left from before, so out() and err() hold this child's text
    // alone.
    HANDLE out = inheritedFile(m_outFile, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritedFile(m_errFile, GENERIC_WRITE, CREATE_ALWAYS);
    // These are this process's copies. The child has its own once started, so they are closed
    // whether or not the start succeeds.
    const auto closeStandardHandles = [&] {
        for (HANDLE handle : {in, out, err}) {
            if (usable(handle)) {
                ::CloseHandle(handle);
            }
        }
    };
    if (!usable(in) || !usable(out) || !usable(err)) {
        closeStandardHandles();
        fail("its standard handles cannot be opened");
        return;
    }

    // The child inherits its three standard handles and nothing else of this process (the
    // fake marketplace's sockets among them), and is attached to its console alone.
    HANDLE inherited[] = {in, out, err};
    // Asked with no list, the call fails as intended and puts into `size` the bytes that a list of
    // two attributes takes.
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 2, 0, &size);
    std::vector<char> listBytes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBytes.data());
    // The list keeps a pointer to `inherited`, not a copy, so that array must live until the
    // process is created. The console's handle is passed as the value itself.
    const bool listMade =
        ::InitializeProcThreadAttributeList(list, 2, 0, &size) &&
        ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                    sizeof inherited, nullptr, nullptr) &&
        ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, system.console,
                                    sizeof system.console, nullptr, nullptr);

    STARTUPINFOEXW startup{};
    // The size is that of the extended structure; together with EXTENDED_STARTUPINFO_PRESENT it
    // tells CreateProcessW that the attribute list is there.
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = in;
    startup.StartupInfo.hStdOutput = out;
    startup.StartupInfo.hStdError = err;
    startup.lpAttributeList = list;
    // The first word is the program itself, which the child's runtime takes as argv[0]. The string
    // is not const because CreateProcessW may write into it.
    std::wstring commandLine = quoted(program.wstring());
    for (const std::string& argument : arguments) {
        commandLine += L" " + quoted(wide(argument));
    }
    PROCESS_INFORMATION started{};
    // A null environment is this process's own.
    const bool created =
        listMade && ::CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr,
                                     nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                     &startup.StartupInfo, &started) != 0;
    // Saved before the cleanup calls, which may overwrite it, and put back for fail() to report.
    const DWORD error = ::GetLastError();
    if (listMade) {
        ::DeleteProcThreadAttributeList(list);
    }
    closeStandardHandles();
    if (!created) {
        ::SetLastError(error);
        fail("CreateProcessW failed");
        return;
    }
    ::CloseHandle(started.hThread);
    system.process = started.hProcess;
    system.id = started.dwProcessId;
}

void ChildProcess::interrupt() {
    if (m_exitCode || ::WaitForSingleObject(m_system->process, 0) == WAIT_OBJECT_0) {
        return;  // as a signal to a process that has ended does nothing
    }
    // A process joins another's console only by leaving its own, and takes the event it
    // sends there too: a helper of its own does it, so that this process's console stays.
    std::wstring commandLine = quoted(fs::path(QUOBIX_CONSOLE_CTRL_C_PATH).wstring()) + L" " +
                               std::to_wstring(m_system->id);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION helper{};
    // DETACHED_PROCESS starts the helper without a console, leaving it free to join the child's.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                          nullptr, nullptr, &startup, &helper)) {
        ADD_FAILURE() << "no Ctrl-C: " << QUOBIX_CONSOLE_CTRL_C_PATH << " not started ("
                      << ::GetLastError() << ")";
        return;
    }
    ::CloseHandle(helper.hThread);
    // The start value counts as a failure if the code cannot be read; a helper still running at
    // the hang guard reports STILL_ACTIVE (259), which fails the check too.
    DWORD code = 1;
    ::WaitForSingleObject(helper.hProcess, static_cast<DWORD>(kHangGuardMs));
    ::GetExitCodeProcess(helper.hProcess, &code);
    ::CloseHandle(helper.hProcess);
    EXPECT_EQ(code, 0U) << "no Ctrl-C sent to the console of process " << m_system->id;
}

void ChildProcess::kill() {
    if (!m_exitCode && ::TerminateProcess(m_system->process, 1)) {
        // The exit code 1 given above could also be a program's own, so the flag is what lets
        // waitForEnd() report -1.
        m_system->killed = true;
    }
}

std::optional<int> ChildProcess::waitForEnd() {
    if (m_exitCode) {
        return m_exitCode;
    }
    if (::WaitForSingleObject(m_system->process, static_cast<DWORD>(kHangGuardMs)) !=
        WAIT_OBJECT_0) {
        // m_exitCode stays empty, so a later call waits again.
        return std::nullopt;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(m_system->process, &code);
    // Exception statuses (0xC0000005 and its kind) are a crash's end, as a signal is.
    const bool died = m_system->killed || (code & 0xC0000000U) == 0xC0000000U;
    // Both top bits must be set: 0xC0000005 masked gives 0xC0000000 and ends as -1, while 3 masked
    // gives 0 and stays 3.
    m_exitCode = died ? -1 : static_cast<int>(code);
    return m_exitCode;
}

#else

struct ChildProcess::System {
    pid_t pid = -1;
};

ChildProcess::ChildProcess(const fs::path& program, const std::vector<std::string>& arguments,
                           fs::path outFile, fs::path errFile)
    : m_system(std::make_unique<System>()),
      m_outFile(std::move(outFile)),
      m_errFile(std::move(errFile)) {
    // The child carries out these actions in order before the program starts, so each file is
    // already open at descriptor 0, 1 or 2.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, m_errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into `words`, which must be complete by now: a later insertion could move
    // the strings.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // posix_spawn returns the error number itself instead of setting errno.
    const int error =
        posix_spawn(&m_system->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        ADD_FAILURE() << program << " not started: error " << error;
        m_exitCode = -1;
    }
}

void ChildProcess::interrupt() {
    // Once waitpid has collected the child, its pid may belong to another process; until then the
    // system keeps it reserved, so a signal cannot go astray.
    if (!m_exitCode) {
        ::kill(m_system->pid, SIGINT);
    }
}

void ChildProcess::kill() {
    if (!m_exitCode) {
        ::kill(m_system->pid, SIGKILL);
    }
}

std::optional<int> ChildProcess::waitForEnd() {
    if (m_exitCode) {
        return m_exitCode;
    }
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child runs, so the polling ends on anything else.
    if (!eventually([&] { return ::waitpid(m_system->pid, &status, WNOHANG) != 0; })) {
        return std::nullopt;
    }
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m_exitCode;
}

#endif

// Defaulted here and not in the header, because the unique_ptr needs the complete System.
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;

ChildProcess::~ChildProcess() {
    // A moved-from object has no m_system, and a process already collected needs nothing more.
    if (m_system && !m_exitCode) {
        kill();
        // Without this wait a killed child would stay a zombie on POSIX systems.
        waitForEnd();
    }
}

// The file is read anew at each call, so the text can grow while the child runs.
std::string ChildProcess::out() const {
    return childText(m_outFile);
}

std::string ChildProcess::err() const {
    return childText(m_errFile);
}

}  // namespace quobix::test
