#include "web/request_pacer.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "base/per_thread.h"
#include "web/address.h"
#include "web/transfer_abort.h"

namespace quobix::web {

namespace {

// The calling thread's pacer.
struct ThreadPacer {
    std::shared_ptr<RequestPacer> pacer;
};

std::shared_ptr<RequestPacer>& threadPacer() {
    return perThread<ThreadPacer>().pacer;
}

bool isSameOrSubdomain(std::string_view host, std::string_view domain) {
    if (domain.empty() || host.size() < domain.size() || !host.ends_with(domain)) {
        return false;
    }
    // The dot keeps whole labels apart: "m.a.com" belongs to "a.com", "ba.com" does not.
    return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

RequestPacer::RequestPacer(std::chrono::milliseconds interval, std::vector<std::string> hosts)
    : m_interval(interval), m_hosts(std::move(hosts)), m_random(std::random_device{}()) {}

bool RequestPacer::paces(std::string_view host) const {
    return m_interval.count() > 0 &&
           std::any_of(m_hosts.begin(), m_hosts.end(), [host](const std::string& domain) {
               return isSameOrSubdomain(host, domain);
           });
}

// With an interval of 1000 ms the gap is 1000 to 1200 ms. Draws from m_random, so the caller must
// hold m_mutex.
std::chrono::milliseconds RequestPacer::gapAfterTurn() {
    const auto spread = m_interval.count() * kPaceSpreadPercent / 100;
    std::uniform_int_distribution<long long> extra(0, spread);
    return m_interval + std::chrono::milliseconds(extra(m_random));
}

bool RequestPacer::awaitTurn() {
    using Clock = std::chrono::steady_clock;
    while (true) {
        Clock::duration wait{};
        {
            std::lock_guard lock(m_mutex);
            const Clock::time_point now = Clock::now();
            if (now >= m_nextTurn) {
                // The turn is taken where it is sent: a thread that was held elsewhere (a
                // pause) takes a fresh one and keeps the gap to the others.
                m_nextTurn = now + gapAfterTurn();
                return true;
            }
            // Nothing is reserved for a waiting thread: after its sleep it competes again, and
            // another thread may have moved m_nextTurn on by then.
            wait = std::min<Clock::duration>(m_nextTurn - now, kPaceAbortPoll);
        }
        // Outside the lock: a paused run holds the thread in its abort check.
        if (transferShouldStop()) {
            return false;
        }
        std::this_thread::sleep_for(wait);
    }
}

ScopedPacer::ScopedPacer(std::shared_ptr<RequestPacer> pacer)
    : m_previous(std::exchange(threadPacer(), std::move(pacer))) {}

ScopedPacer::~ScopedPacer() {
    threadPacer() = std::move(m_previous);
}

std::shared_ptr<RequestPacer> currentPacer() {
    return threadPacer();
}

bool awaitRequestTurn(const Address& address, RequestKind kind) {
    const std::shared_ptr<RequestPacer>& pacer = threadPacer();
    if (kind != RequestKind::Page || !pacer || !pacer->paces(address.host())) {
        return true;
    }
    return pacer->awaitTurn();
}

Failure turnStopped() {
    return {FailureKind::Stopped, "已停止"};
}

}  // namespace quobix::web
