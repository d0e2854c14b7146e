#pragma once
// Keeps the page requests of a run apart: one pacer, shared by every thread that installs it,
// hands out turns at least `interval` apart (plus a small random spread, so the requests do
// not tick like a clock) for the requests of kind Page to the hosts it paces. Pictures and
// property lists are never paced. A thread waiting for its turn obeys its transfer abort
// check (transfer_abort.h): a paused run holds it there, a stopped one ends the wait at once.

#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "web/web_settings.h"

namespace quobix::web {

class Address;

// The spread added to every interval: up to this share of it (in percent), never less than
// the interval itself.
inline constexpr int kPaceSpreadPercent = 20;
// How often a thread waiting for its turn asks its abort check.
inline constexpr std::chrono::milliseconds kPaceAbortPoll{50};

class RequestPacer {
public:
    // `hosts`: host names (lower case) whose requests are paced, each with its subdomains.
    RequestPacer(std::chrono::milliseconds interval, std::vector<std::string> hosts);
    RequestPacer(const RequestPacer&) = delete;
    RequestPacer& operator=(const RequestPacer&) = delete;

    std::chrono::milliseconds interval() const { return m_interval; }

    // True when requests to `host` wait for their turn: the host is one of the pacer's or a
    // subdomain of one.
    bool paces(std::string_view host) const;

    // Waits until the calling thread may send its request, and takes that turn. False when
    // the thread's abort check ended the wait (no turn is taken then).
    bool awaitTurn();

private:
    std::chrono::milliseconds gapAfterTurn();

    const std::chrono::milliseconds m_interval;
    const std::vector<std::string> m_hosts;
    std::mutex m_mutex;  // the values below
    std::chrono::steady_clock::time_point m_nextTurn{};
    std::minstd_rand m_random;
};

// Installs a pacer for the calling thread's requests for its lifetime; the thread's previous
// pacer comes back afterwards. A null pacer paces nothing.
class ScopedPacer {
public:
    explicit ScopedPacer(std::shared_ptr<RequestPacer> pacer);
    ~ScopedPacer();
    ScopedPacer(const ScopedPacer&) = delete;
    ScopedPacer& operator=(const ScopedPacer&) = delete;

private:
    std::shared_ptr<RequestPacer> m_previous;
};

// The calling thread's pacer; null when none is installed.
std::shared_ptr<RequestPacer> currentPacer();

// The presets' hook before a request goes out: waits for the turn when the calling thread's
// pacer paces requests of this kind to this address. False when the wait was stopped; the
// request must then not be sent.
bool awaitRequestTurn(const Address& address, RequestKind kind);

// The failure of a request whose wait for its turn was stopped.
Failure turnStopped();

}  // namespace quobix::web
