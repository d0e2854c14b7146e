/*
 * Reads the arguments as UTF-8 and keeps a Windows console on UTF-8 while an object lives; on
 * other systems the arguments are copied unchanged and the console is left alone.
 */
#include "base/command_line.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include "base/path_text.h"
#endif

namespace quobix {

#ifdef _WIN32

std::vector<std::string> commandLineArguments(int argc, const char* const* argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // When the system cannot split the command line, the arguments main() was given serve instead,
    // in whatever encoding they came.
    if (wide == nullptr) {
        return {argv, argv + argc};
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.push_back(utf8OfWide(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

Utf8Console::Utf8Console()
    : m_previousOutput(::GetConsoleOutputCP()), m_previousInput(::GetConsoleCP()) {
    // Without a console (output to a pipe or a file) both are 0 and nothing changes.
    if (m_previousOutput != 0) {
        ::SetConsoleOutputCP(CP_UTF8);
    }
    if (m_previousInput != 0) {
        ::SetConsoleCP(CP_UTF8);
    }
}

Utf8Console::~Utf8Console() {
    // Zero means the constructor changed nothing here, so there is nothing to put back; output and
    // input are judged separately.
    if (m_previousOutput != 0) {
        ::SetConsoleOutputCP(m_previousOutput);
    }
    if (m_previousInput != 0) {
        ::SetConsoleCP(m_previousInput);
    }
}

#else

std::vector<std::string> commandLineArguments(int argc, const char* const* argv) {
    return {argv, argv + argc};
}

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

#endif

}  // namespace quobix
