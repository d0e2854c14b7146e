#pragma once
// libcurl's process-wide set-up, and with it OpenSSL's. It must happen once, on the main
// thread, before any thread that makes requests exists: a set-up done lazily by the first
// request can land on a short-lived thread, whose per-thread TLS state then outlives it.
// Every program (and every test suite) holds one CurlGlobal for as long as it makes
// requests; a request made without one fails instead of setting libcurl up on its own.

namespace quobix::web {

class CurlGlobal {
public:
    CurlGlobal();
    // Cleans libcurl up; every thread that made requests must have ended by then.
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
