#include "web/time_limited_request.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "text/strings.h"
#include "web/com_request.h"
#include "web/cookie_merge.h"
#include "web/request_address.h"
#include "web/request_timeouts.h"
#include "web/transfer.h"
#include "web/transfer_abort.h"
#include "web/wire_text.h"

namespace quobix::web {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr std::chrono::milliseconds kWaitSlice = 50ms;

// What the waiting side and the request thread share. The waiting side fills in the request
// before the thread starts and reads the result only after `finished`; the thread writes
// nothing else. Both hold it, so it lives until the later of the two lets go.
struct Exchange {
    detail::TransferSpec spec;
    bool cookiesWanted = false;
    bool headersWanted = false;
    std::atomic<bool> abandoned{false};

    std::mutex mutex;
    std::condition_variable finishedCv;
    bool finished = false;
    bool done = false;  // a complete answer
    std::string body;
    std::string headers;
    std::string newCookies;
};

// Every request thread, kept joinable so that waiting for them means they have truly ended:
// a thread's last act (its thread-local clean-up, libcurl's and OpenSSL's per-thread state
// among it) happens after its function returns, and a process that exits in between leaks
// that state. Never destroyed: a thread may still report while static objects go away.
struct RequestThreads {
    std::mutex mutex;
    std::condition_variable none;
    std::size_t running = 0;         // threads whose request has not ended yet
    std::vector<std::thread> ended;  // threads whose request has ended, not yet joined
    std::list<std::thread> active;   // the others, by the position each thread holds
};

RequestThreads& requestThreads() {
    static auto* threads = new RequestThreads;
    return *threads;
}

// Joins the threads whose requests have ended; waits only for the little that follows the
// request on each of them.
void joinEndedThreads() {
    std::vector<std::thread> ended;
    {
        RequestThreads& threads = requestThreads();
        std::lock_guard lock(threads.mutex);
        ended.swap(threads.ended);
    }
    for (std::thread& thread : ended) {
        thread.join();
    }
}

struct Address {
    std::string host;
    std::string absolute;  // "" when the address cannot be used
};

// Plain HTTP only: the text after "http://" (or the whole address without a scheme) up to
// the next "/" is host and port, the rest the path.
Address plainHttpAddress(std::string_view url) {
    Address address;
    std::string_view rest = url;
    if (toLowerAscii(rest.substr(0, 7)) == "http://") {
        rest.remove_prefix(7);
    } else if (const auto scheme = rest.find("://");
               scheme != std::string_view::npos && scheme < rest.find('/')) {
        return address;  // another scheme, HTTPS among them
    }
    const auto slash = rest.find('/');
    const std::string_view hostPort = rest.substr(0, slash);
    const std::string path =
        slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));
    const auto colon = hostPort.find(':');
    address.host = toLowerAscii(hostPort.substr(0, colon));
    const double port =
        colon == std::string_view::npos ? 80 : readNumber(hostPort.substr(colon + 1));
    if (!detail::plausibleHost(address.host) || port < 1 || port > 65535) {
        return address;
    }
    address.absolute = "http://" + address.host + ":" + std::to_string(static_cast<int>(port)) +
                       detail::requestTarget(path);
    return address;
}

std::vector<std::string> headerLines(const TimeLimitedRequest& request, bool isPost,
                                     bool cookieLine) {
    std::string text = request.extraHeaders;
    const auto lacks = [&](std::string_view name) {
        return findIgnoreCase(text, name) == std::string::npos;
    };
    if (lacks("Accept: ")) {
        text += "Accept: " + std::string(kPictureAccept) + "\r\n";
    }
    if (lacks("Referer: ")) {
        text += "Referer: " + request.url + "\r\n";
    }
    if (lacks("Accept-Language: ")) {
        text += "Accept-Language: zh-cn\r\n";
    }
    if (isPost && !request.formText.empty()) {
        if (lacks("Content-Type: ")) {
            text += "Content-Type: application/x-www-form-urlencoded\r\n";
        }
        text += "Content-Length: " + std::to_string(detail::wireBytes(request.formText).size()) +
                "\r\n";
    }

    std::vector<std::string> lines;
    if (lacks("User-Agent:")) {
        lines.push_back("User-Agent: " + std::string(kAgent));
    }
    for (const std::string& line : split(text, "\r\n")) {
        if (!line.empty()) {
            lines.push_back(detail::safeHeaderLine(line));
        }
    }
    if (cookieLine) {
        lines.push_back(detail::safeHeaderLine("Cookie: " + request.cookieText));
    }
    return lines;
}

void runRequest(std::shared_ptr<Exchange> exchange, std::list<std::thread>::iterator self) {
    {
        Exchange& shared = *exchange;
        ScopedAbortCheck abandoned([&shared] { return shared.abandoned.load(); });
        detail::TransferOutcome outcome = detail::runTransfer(shared.spec);

        std::lock_guard lock(shared.mutex);
        // Only a whole answer counts: a refused connection, a broken read, a transfer ended
        // by a limit or given up on give nothing.
        shared.done = outcome.ok();
        if (shared.done) {
            shared.body = std::move(outcome.body);
            if (shared.cookiesWanted) {
                appendSetCookies(shared.newCookies, outcome.headerLines());
            }
            if (shared.headersWanted) {
                shared.headers = std::move(outcome.headers);
            }
        }
        shared.finished = true;
        shared.finishedCv.notify_all();
    }
    exchange.reset();
    RequestThreads& threads = requestThreads();
    std::lock_guard lock(threads.mutex);
    threads.ended.push_back(std::move(*self));
    threads.active.erase(self);
    if (--threads.running == 0) {
        threads.none.notify_all();
    }
}

// Starts the request's thread; false when no thread could be started.
bool startRequestThread(std::shared_ptr<Exchange> exchange) {
    joinEndedThreads();
    RequestThreads& threads = requestThreads();
    std::lock_guard lock(threads.mutex);
    // The thread takes its own place in the list once it ends, which it cannot do before
    // this lock is released.
    const auto self = threads.active.emplace(threads.active.end());
    try {
        *self = std::thread(runRequest, std::move(exchange), self);
    } catch (const std::system_error&) {
        threads.active.erase(self);
        return false;
    }
    ++threads.running;
    return true;
}

}  // namespace

std::string timeLimitedRequest(TimeLimitedRequest& request) {
    const std::string verb = request.verb.empty() ? "get" : toLowerAscii(request.verb);
    if (verb != "get" && verb != "post") {
        return {};
    }
    const bool isPost = verb == "post";
    const Address address = plainHttpAddress(request.url);
    if (address.absolute.empty()) {
        return {};
    }
    const std::chrono::seconds limit = timeLimitedLimit(request.timeLimit);

    auto exchange = std::make_shared<Exchange>();
    detail::TransferSpec& spec = exchange->spec;
    spec.address = address.absolute;
    spec.verb = isPost ? "POST" : "GET";
    if (isPost) {
        spec.body = detail::wireBytes(request.formText);
    }
    // The shared store takes part unless explicit cookies ask to leave it out.
    const bool explicitCookies = !trim(request.cookieText).empty();
    spec.useCookieStore = !explicitCookies || request.storeCookies;
    if (explicitCookies && spec.useCookieStore) {
        spec.storeExtraCookies = detail::safeHeaderLine(request.cookieText);
    }
    spec.headers = headerLines(request, isPost, explicitCookies && !spec.useCookieStore);
    spec.proxy = replaceAll(request.proxy, " ", "");
    spec.userName = request.userName;
    spec.password = request.password;
    // Only plain HTTP, also after a redirect.
    spec.redirectProtocols = "http";
    // One limit for the whole request, the same that the waiting side keeps: the transfer
    // ends by itself even when nobody is waiting for it any more.
    spec.totalTimeout = limit;
    spec.kind = request.kind;
    exchange->cookiesWanted = request.newCookies.has_value();
    exchange->headersWanted = request.responseHeaders.has_value();

    if (!startRequestThread(exchange)) {
        return {};
    }

    auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(exchange->mutex);
    while (!exchange->finished) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            break;
        }
        exchange->finishedCv.wait_for(
            lock, std::min<std::chrono::steady_clock::duration>(kWaitSlice, deadline - now));
        if (exchange->finished) {
            break;
        }
        lock.unlock();
        // A stopping run ends the wait; a paused one holds it here.
        const bool stop = transferShouldStop();
        const bool pumped = request.pumpMessages && request.pumpMessages();
        lock.lock();
        if (stop) {
            break;
        }
        if (pumped) {
            deadline = std::chrono::steady_clock::now() + limit;
        }
    }
    if (!exchange->finished) {
        exchange->abandoned = true;
        return {};
    }
    if (!exchange->done) {
        return {};
    }
    if (request.newCookies) {
        request.newCookies = std::move(exchange->newCookies);
    }
    if (request.responseHeaders) {
        request.responseHeaders = std::move(exchange->headers);
    }
    return std::move(exchange->body);
}

std::size_t timeLimitedRequestsRunning() {
    RequestThreads& threads = requestThreads();
    std::lock_guard lock(threads.mutex);
    return threads.running;
}

bool waitForTimeLimitedRequests(std::chrono::milliseconds limit) {
    {
        RequestThreads& threads = requestThreads();
        std::unique_lock lock(threads.mutex);
        if (!threads.none.wait_for(lock, limit, [&] { return threads.running == 0; })) {
            return false;
        }
    }
    joinEndedThreads();
    return true;
}

}  // namespace quobix::web
