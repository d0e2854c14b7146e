#pragma once
// What the program was started with, as UTF-8 text like every other text inside it.

#include <string>
#include <vector>

namespace quobix {

// The program's arguments, its own name first. On Windows the C runtime hands main() its
// arguments in the ANSI code page, where a Chinese file name is lost; they are read again
// from the system's wide command line.
std::vector<std::string> commandLineArguments(int argc, const char* const* argv);

// While it lives, the console shows the UTF-8 the program writes (on Windows a console reads
// bytes in its own code page); then the console's code page is put back. Output to a pipe
// or a file is the same bytes either way.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();  // NOLINT(performance-trivially-destructible): not so on Windows
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    [[maybe_unused]] unsigned m_previousOutput = 0;  // only Windows consoles have code pages
    [[maybe_unused]] unsigned m_previousInput = 0;
};

}  // namespace quobix
