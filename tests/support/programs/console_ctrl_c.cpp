// console_ctrl_c PID: Ctrl-C at the console of process PID, for the tests on Windows. It
// joins that console, lets the event pass it by, and sends CTRL_C_EVENT to every process
// attached, as the console does when the key is pressed there. Exit code 0 when it was sent.

#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const auto process = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
    ::FreeConsole();
    if (!::AttachConsole(process)) {
        return 3;
    }
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    return ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? 0 : 4;
}
