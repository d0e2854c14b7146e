#pragma once
// libcurl's process-wide set-up, and with it OpenSSL's. It must happen once, on the main
// thread, before any thread that makes requests exists: a set-up done lazily by the first
// request can land on a short-lived request thread, whose per-thread TLS state then outlives
// it. Every program (and every test suite) holds one CurlGlobal for as long as it makes
// requests; a request made without one fails instead of setting libcurl up on its own.

#include <chrono>

namespace quobix::web {

class CurlGlobal {
public:
    CurlGlobal();
    // Waits (up to a few seconds) for the time-limited requests still running, then cleans
    // libcurl up; when some thread is still inside libcurl, the clean-up is left to the
    // process's end rather than pulled from under it.
    ~CurlGlobal();
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;

    // False when libcurl could not be set up (no memory, no TLS library): every request
    // then fails.
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// True between a successful CurlGlobal's construction and its destruction.
bool curlGlobalReady();

}  // namespace quobix::web
