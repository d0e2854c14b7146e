#pragma once
// Ctrl-C at the console, and a polite request to end (SIGTERM on POSIX systems; closing the
// console window or logging off on Windows), caught for as long as an object of this class
// lives, so that the work can stop in good order; the previous handlers come back after.

namespace quobix {

class StopRequests {
public:
    StopRequests();
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    // Whether a stop was asked for since this object was made.
    bool raised() const;
};

}  // namespace quobix
