/*
 * An HTTP/1.1 server on the loopback address that tests fill with canned answers. An acceptor
 * thread gives each connection a thread of its own, which reads requests one after another,
 * records each and then answers it from the route for its target or path. The public methods work
 * on the same State from the test's thread, under routesMutex for what to answer and requestsMutex
 * for what was seen. Stopping wakes every poll and timed wait, joins the threads and only then
 * closes the sockets. At the end stand helpers for fixtures and for encoded or compressed bodies.
 */
#include "support/fake_marketplace.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <variant>

#include "base/path_text.h"
#include "support/files.h"
#include "support/sockets.h"
#include "text/encoding.h"

namespace quobix::test {

namespace {

// Bounds on what one request may make the server hold, 1,048,576 bytes of head and 67,108,864 of
// body; past them the connection ends without an answer.
constexpr std::size_t kMaxRequestHeadBytes = 1 << 20;
constexpr std::size_t kMaxRequestBodyBytes = 64 << 20;
// The longest a poll sleeps before `stopping` is looked at again.
constexpr int kPollSliceMs = 50;

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: std::tolower is undefined for a negative char, which a byte
               // above 0x7F can be.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string_view reasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        default:
            // A status not listed still gets a well-formed line, for example "418 Status".
            return "Status";
    }
}

}  // namespace

// The first header of that name wins. An absent header and one with an empty value both give an
// empty string.
std::string RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoreCase(key, name))
            return value;
    }
    return {};
}

std::vector<std::string> RecordedRequest::headerLines() const {
    std::vector<std::string> lines;
    lines.reserve(headers.size());
    for (const auto& [key, value] : headers)
        lines.push_back(key + ": " + value);
    return lines;
}

// What the acceptor, the connection threads and the test's thread share. No function here takes
// one of the four mutexes while holding another, and handlers run with none held; keep to that, or
// the joins in stop() may deadlock.
struct FakeMarketplace::State {
    SocketHandle listenFd = kNoSocket;
    SocketPair wake;  // readable once the server stops: wakes every poll at once
    int port = 0;

    // Atomic because the polls read it without a lock, yet set under stopMutex for the sake of
    // those who wait on stopCv.
    std::atomic<bool> stopping{false};
    std::mutex stopMutex;
    std::condition_variable stopCv;  // delays and stalls wait on it

    // Guards the routes, the latency and both cookie counters.
    mutable std::mutex routesMutex;
    std::map<std::string, Handler, std::less<>> routes;
    std::chrono::milliseconds latency{0};
    std::size_t cookieFlood = 0;
    std::size_t floodedCookies = 0;  // names handed out so far: every flood cookie is new

    // Guards the record of requests and the byte counts.
    mutable std::mutex requestsMutex;
    std::vector<RecordedRequest> recorded;
    std::map<std::string, std::uint64_t, std::less<>> bodyBytesSent;  // by path

    std::mutex connectionsMutex;
    struct Connection {
        SocketHandle fd = kNoSocket;
        std::thread thread;
        std::atomic<bool> done{false};
    };
    // A list because each thread keeps a reference to its own element, which must not move when
    // others are added or erased.
    std::list<Connection> connections;
    std::thread acceptor;

    // Waits `duration`, or less when the server stops; true when it stopped.
    bool waitOrStop(std::chrono::milliseconds duration) {
        std::unique_lock lock(stopMutex);
        // The predicate sees a stop that came before the wait and ignores spurious wakeups.
        return stopCv.wait_for(lock, duration, [this] { return stopping.load(); });
    }

    void waitForStop() {
        std::unique_lock lock(stopMutex);
        stopCv.wait(lock, [this] { return stopping.load(); });
    }

    // Polls `fd` for `events` in short slices so that a stop is noticed; false on stop.
    bool waitFor(SocketHandle fd, bool forWriting) {
        for (;;) {
            if (stopping)
                return false;
            // The wake pair is polled beside the socket, so a stop ends the wait at once instead
            // of after the slice.
            PolledSocket sockets[2] = {{fd, forWriting, false}, {wake.reading, false, false}};
            const int ready = pollSockets(sockets, 2, kPollSliceMs);
            // A failed poll is treated like a stop: callers give the connection up.
            if (ready < 0)
                return false;
            if (ready == 0)
                continue;
            // Looked at before the socket, so that a stop wins even when data is ready.
            if (sockets[1].ready)
                return false;
            if (sockets[0].ready)
                return true;
        }
    }

    bool sendAll(SocketHandle fd, std::string_view bytes) {
        while (!bytes.empty()) {
            if (!waitFor(fd, true))
                return false;
            bool retry = false;
            const std::ptrdiff_t sent = sendSome(fd, bytes, retry);
            if (sent < 0) {
                // A failure marked as passing leads back to the poll, with the same bytes still to
                // send.
                if (retry)
                    continue;
                return false;
            }
            // A send may take only part of the bytes; the loop goes on with the rest.
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Appends whatever arrives to `buffer`; false when the peer closed or the server stops.
    bool receiveMore(SocketHandle fd, std::string& buffer) {
        if (!waitFor(fd, false))
            return false;
        char chunk[16384];
        for (;;) {
            bool retry = false;
            const std::ptrdiff_t got = receiveSome(fd, chunk, sizeof chunk, retry);
            if (got < 0 && retry)
                continue;
            // Zero bytes means that the peer closed its side.
            if (got <= 0)
                return false;
            buffer.append(chunk, static_cast<std::size_t>(got));
            // One piece is enough: the callers check in their own loops whether they need more.
            return true;
        }
    }

    // The handler is returned as a copy, so it runs after the lock is released and may itself call
    // serve(). The full target goes first: a request for "/a?x=1" takes the route "/a?x=1" if
    // there is one, else "/a".
    Handler findHandler(const RecordedRequest& request) const {
        std::lock_guard lock(routesMutex);
        if (auto it = routes.find(request.target); it != routes.end())
            return it->second;
        if (auto it = routes.find(request.path); it != routes.end())
            return it->second;
        return {};
    }

    // Reads one request from the connection; nullopt when the connection is over.
    std::optional<RecordedRequest> readRequest(SocketHandle fd, std::string& buffer) {
        std::size_t headEnd;
        // `buffer` outlives this call: it may already hold the start of this request, read along
        // with the previous one.
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > kMaxRequestHeadBytes || !receiveMore(fd, buffer))
                return {};
        }
        const std::string head = buffer.substr(0, headEnd);
        buffer.erase(0, headEnd + 4);

        RecordedRequest request;
        std::size_t lineStart = 0;
        bool first = true;
        // The head lacks its last line end, so the last line runs to head.size(). For "GET /
        // HTTP/1.1" alone, 14 characters, the next start is 16 and the loop ends.
        while (lineStart <= head.size()) {
            std::size_t lineEnd = head.find("\r\n", lineStart);
            if (lineEnd == std::string::npos)
                lineEnd = head.size();
            const std::string_view line(head.data() + lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;
            if (first) {
                first = false;
                // The target lies between the first and the last space: "GET /a?x=1 HTTP/1.1"
                // gives the target "/a?x=1", the path "/a" and the query "x=1". A line with fewer
                // than two spaces ends the connection.
                const auto space1 = line.find(' ');
                const auto space2 = line.rfind(' ');
                if (space1 == std::string_view::npos || space2 <= space1)
                    return {};
                request.method = std::string(line.substr(0, space1));
                request.target = std::string(line.substr(space1 + 1, space2 - space1 - 1));
                const auto question = request.target.find('?');
                // Without a question mark the position is npos, and the path is the whole target.
                request.path = request.target.substr(0, question);
                if (question != std::string::npos)
                    request.query = request.target.substr(question + 1);
                continue;
            }
            if (line.empty())
                continue;
            const auto colon = line.find(':');
            if (colon == std::string_view::npos) {
                // A line without a colon is kept whole as a name, so a test can still see it.
                request.headers.emplace_back(std::string(line), std::string());
            } else {
                request.headers.emplace_back(std::string(line.substr(0, colon)),
                                             std::string(trimSpaces(line.substr(colon + 1))));
            }
        }

        // Such a client holds its body back until it gets this interim answer, so it must go out
        // before the body is read.
        if (equalsIgnoreCase(request.header("Expect"), "100-continue")) {
            if (!sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
                return {};
        }

        // Looked at before Content-Length, because in HTTP chunked coding overrides a length.
        if (equalsIgnoreCase(request.header("Transfer-Encoding"), "chunked")) {
            for (;;) {
                std::size_t sizeEnd;
                while ((sizeEnd = buffer.find("\r\n")) == std::string::npos) {
                    if (!receiveMore(fd, buffer))
                        return {};
                }
                // The parse stops at the first character that is no hex digit, so an extension is
                // ignored: "1a;x=y" gives 26.
                const std::size_t chunkSize = std::stoul(buffer.substr(0, sizeEnd), nullptr, 16);
                buffer.erase(0, sizeEnd + 2);
                if (request.body.size() + chunkSize > kMaxRequestBodyBytes)
                    return {};
                if (chunkSize == 0) {
                    // Trailers, if any, end with an empty line.
                    std::size_t trailerEnd;
                    while ((trailerEnd = buffer.find("\r\n")) == std::string::npos) {
                        if (!receiveMore(fd, buffer))
                            return {};
                    }
                    buffer.erase(0, trailerEnd + 2);
                    break;
                }
                // The two extra bytes are the line end after the data, which the size leaves out.
                // For "5\r\nhello\r\n" this waits for 7 bytes, keeps 5 and drops 7.
                while (buffer.size() < chunkSize + 2) {
                    if (!receiveMore(fd, buffer))
                        return {};
                }
                request.body.append(buffer, 0, chunkSize);
                buffer.erase(0, chunkSize + 2);
            }
        } else if (const std::string length = request.header("Content-Length"); !length.empty()) {
            std::size_t bodySize = 0;
            try {
                bodySize = std::stoul(length);
            } catch (const std::exception&) {
                return {};
            }
            if (bodySize > kMaxRequestBodyBytes)
                return {};
            while (buffer.size() < bodySize) {
                if (!receiveMore(fd, buffer))
                    return {};
            }
            // Only the body is taken; what follows it belongs to the next request.
            request.body = buffer.substr(0, bodySize);
            buffer.erase(0, bodySize);
        }
        return request;
    }

    // Answers one request; false when the connection must close.
    bool answer(SocketHandle fd, const RecordedRequest& request) {
        FakeResponse response;
        if (Handler handler = findHandler(request)) {
            try {
                // An exception that left the connection's thread would end the whole test program;
                // caught, it fails the test and the client gets a 500.
                response = handler(request);
            } catch (const std::exception& error) {
                ADD_FAILURE() << "fake marketplace handler for " << request.target
                              << " threw: " << error.what();
                response = FakeResponse{};
                response.status = 500;
                response.contentType.clear();
            }
        } else {
            // A request without a route does not fail the test by itself, but it has been
            // recorded, so the test can look for it.
            response = FakeResponse{};
            response.status = 404;
            response.contentType.clear();
        }

        // Decided after the handler ran, so conditional requests work for every route. The headers
        // stay, and with them the validator.
        if (notModified(request, response)) {
            response.status = 304;
            response.body.clear();
        }

        std::chrono::milliseconds wait = response.delay;
        {
            // Held only to read the settings and number the cookies. Waiting under it would hold
            // up the answers of other connections.
            std::lock_guard lock(routesMutex);
            wait += latency;
            // The counter is shared by all connections: at two per answer the first gets flood0
            // and flood1, the next flood2 and flood3.
            for (std::size_t i = 0; i < cookieFlood; ++i) {
                response.headers.emplace_back(
                    "Set-Cookie",
                    "flood" + std::to_string(floodedCookies++) + "=1; Path=/; Max-Age=86400");
            }
        }
        if (wait.count() > 0 && waitOrStop(wait))
            return false;

        bool hasLength = false;
        bool closeAfter = equalsIgnoreCase(request.header("Connection"), "close");
        std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                           std::string(reasonPhrase(response.status)) + "\r\n";
        if (!response.contentType.empty())
            head += "Content-Type: " + response.contentType + "\r\n";
        for (const auto& [name, value] : response.headers) {
            // A length that the handler sets goes out as it is, even if it differs from the body's
            // size.
            if (equalsIgnoreCase(name, "Content-Length"))
                hasLength = true;
            if (equalsIgnoreCase(name, "Connection") && equalsIgnoreCase(value, "close")) {
                closeAfter = true;
            }
            head += name + ": " + value + "\r\n";
        }
        if (!response.sendLength) {
            closeAfter = true;  // the close marks the end of the body
        } else if (!hasLength && response.status != 304) {
            // For HEAD too this is the size of the full body, though none of it is sent. A 304 has
            // no body and gets no length here.
            head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        }
        head += "\r\n";

        // Sends the head and the first part of the body, then stays silent with the connection
        // open until the server stops. With stallAfterBytes 10 and a body of 100, the client reads
        // a length of 100 and waits for the other 90.
        if (response.stall) {
            const std::size_t prefix = std::min(response.stallAfterBytes, response.body.size());
            if (sendAll(fd, head + response.body.substr(0, prefix)))
                waitForStop();
            return false;
        }
        if (!sendAll(fd, head))
            return false;
        std::string_view body = response.body;
        if (request.method == "HEAD")
            body = {};
        // Breaks off in the middle of the body: the client was told the full length and sees the
        // connection end early. A count beyond the body's size sends all of it.
        if (response.closeAfterBytes) {
            sendAll(fd, body.substr(0, *response.closeAfterBytes));
            return false;
        }
        {
            // Counted before the sending, so a client that has the whole body finds it counted
            // already. A body broken off while being sent counts in full; stalled and cut answers
            // return earlier and do not count.
            std::lock_guard lock(requestsMutex);
            bodyBytesSent[request.path] += body.size();
        }
        if (!sendPaced(fd, body, response.bytesPerSecond))
            return false;
        return !closeAfter;
    }

    // A 200 answer carrying a validator that the request's conditional line names: the
    // client has this version already. If-None-Match decides when it is there (RFC 9110);
    // dates are compared as the texts the answer sent.
    static bool notModified(const RecordedRequest& request, const FakeResponse& response) {
        if (response.status != 200) {
            return false;
        }
        std::string etag;
        std::string lastModified;
        for (const auto& [name, value] : response.headers) {
            if (equalsIgnoreCase(name, "ETag"))
                etag = value;
            if (equalsIgnoreCase(name, "Last-Modified"))
                lastModified = value;
        }
        const std::string noneMatch = request.header("If-None-Match");
        // Once this header is there, the date is not looked at, even if the tag differs. The tags
        // are compared as whole texts; "*" matches whatever tag the answer has.
        if (!noneMatch.empty()) {
            return !etag.empty() && (noneMatch == etag || noneMatch == "*");
        }
        const std::string modifiedSince = request.header("If-Modified-Since");
        return !modifiedSince.empty() && modifiedSince == lastModified;
    }

    // The body at `bytesPerSecond` (all at once when 0), in pieces ten times a second.
    bool sendPaced(SocketHandle fd, std::string_view body, std::size_t bytesPerSecond) {
        if (bytesPerSecond == 0)
            return sendAll(fd, body);
        // At 1000 bytes a second this is 100 bytes every 100 ms. Below 10 the division gives 0, so
        // the piece is raised to one byte and the pause grows instead: 200 ms at 5 bytes a second.
        const std::size_t piece = std::max<std::size_t>(1, bytesPerSecond / 10);
        const auto pause = std::chrono::milliseconds(1000 * piece / bytesPerSecond);
        while (!body.empty()) {
            if (!sendAll(fd, body.substr(0, piece)))
                return false;
            body.remove_prefix(std::min(piece, body.size()));
            // No pause follows the last piece, and a stop during a pause ends the answer.
            if (!body.empty() && waitOrStop(pause))
                return false;
        }
        return true;
    }

    void serveConnection(SocketHandle fd) {
        // Kept across the loop, as one read may bring the end of one request and the start of the
        // next.
        std::string buffer;
        while (!stopping) {
            std::optional<RecordedRequest> request = readRequest(fd, buffer);
            if (!request)
                break;
            request->arrivedAt = std::chrono::steady_clock::now();
            {
                // Recorded before the answer, so a client that has its answer finds its request in
                // requests().
                std::lock_guard lock(requestsMutex);
                recorded.push_back(*request);
            }
            if (!answer(fd, *request))
                break;
        }
        // Only shut down here. The descriptor is closed by whoever joins this thread, so its
        // number cannot be reused while the list still holds it.
        shutdownSocket(fd);
    }

    void reapFinishedConnections() {
        std::lock_guard lock(connectionsMutex);
        for (auto it = connections.begin(); it != connections.end();) {
            // `done` is the last thing a connection's thread sets, so the join under the lock is
            // short.
            if (it->done) {
                it->thread.join();
                closeSocket(it->fd);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }

    void acceptLoop() {
        while (waitFor(listenFd, false)) {
            // Takes connectionsMutex itself, so it must run before the lock below. Finished
            // connections thus stay in the list until another client comes or the server stops.
            reapFinishedConnections();
            // Accepting under the lock keeps idle() from seeing a connection between the
            // queue and the list. The listening socket does not block, so this never waits.
            std::lock_guard lock(connectionsMutex);
            // The client may have gone between the poll and this call; then there is nothing to
            // accept.
            const SocketHandle fd = acceptConnection(listenFd);
            if (fd == kNoSocket)
                continue;
            // The element is in the list before its thread starts, because the thread works on it
            // by reference.
            Connection& connection = connections.emplace_back();
            connection.fd = fd;
            connection.thread = std::thread([this, &connection] {
                serveConnection(connection.fd);
                connection.done = true;
            });
        }
    }

    // True when no client waits to be accepted and every connection has ended. One kept open
    // between two requests still counts as busy.
    bool idle() {
        std::lock_guard lock(connectionsMutex);
        PolledSocket waiting{listenFd, false, false};
        // A timeout of zero only looks. Any other result, a failure included, counts as not idle.
        if (pollSockets(&waiting, 1, 0) != 0)
            return false;
        return std::all_of(connections.begin(), connections.end(),
                           [](const Connection& connection) { return connection.done.load(); });
    }

    void stop() {
        {
            // Without the lock the flag could be set between a waiter's check and its sleep, and
            // the notification would be missed.
            std::lock_guard lock(stopMutex);
            stopping = true;
        }
        stopCv.notify_all();
        wakeOnce(wake);
        // The acceptor goes first, so that no connection is added while the list is joined.
        if (acceptor.joinable())
            acceptor.join();
        // Holding this while joining cannot deadlock, since connection threads do not take it.
        std::lock_guard lock(connectionsMutex);
        for (Connection& connection : connections) {
            connection.thread.join();
            closeSocket(connection.fd);
        }
        connections.clear();
        // Closed last, when no thread polls these sockets any more.
        closeSocket(listenFd);
        closePair(wake);
    }
};

FakeMarketplace::FakeMarketplace() : m_state(std::make_shared<State>()) {
    State& state = *m_state;
    try {
        // The sockets must exist before the acceptor starts, as it polls them at once. If one
        // cannot be made, no thread is running yet and the test gets the exception.
        state.wake = makeWakePair();
        state.listenFd = listenOnLoopback(128, true, state.port);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("fake marketplace: ") + error.what());
    }
    state.acceptor = std::thread([&state] { state.acceptLoop(); });
}

FakeMarketplace::~FakeMarketplace() {
    m_state->stop();
}

int FakeMarketplace::port() const {
    return m_state->port;
}

// Without a slash at the end, so a target such as "/a" can be appended directly.
std::string FakeMarketplace::origin() const {
    return "http://127.0.0.1:" + std::to_string(m_state->port);
}

void FakeMarketplace::serve(std::string target, FakeResponse response) {
    // Each call hands out a fresh copy, since answer() changes its response: it adds cookies and
    // may clear the body.
    serve(std::move(target), Handler([response](const RecordedRequest&) { return response; }));
}

// Replaces a route already there. An answer in progress goes on with the handler it copied.
void FakeMarketplace::serve(std::string target, Handler handler) {
    std::lock_guard lock(m_state->routesMutex);
    m_state->routes[std::move(target)] = std::move(handler);
}

void FakeMarketplace::redirect(std::string target, std::string location, int status) {
    FakeResponse response;
    response.status = status;
    response.headers.emplace_back("Location", std::move(location));
    serve(std::move(target), std::move(response));
}

// Replaces the earlier value; an answer already waiting keeps its old delay.
void FakeMarketplace::setLatency(std::chrono::milliseconds perAnswer) {
    std::lock_guard lock(m_state->routesMutex);
    m_state->latency = perAnswer;
}

void FakeMarketplace::setCookieFlood(std::size_t newCookiesPerAnswer) {
    std::lock_guard lock(m_state->routesMutex);
    m_state->cookieFlood = newCookiesPerAnswer;
}

// A copy, so the caller can go through it while further requests arrive.
std::vector<RecordedRequest> FakeMarketplace::requests() const {
    std::lock_guard lock(m_state->requestsMutex);
    return m_state->recorded;
}

// Compares the path without its query: "/a" also finds a request for "/a?x=1".
std::vector<RecordedRequest> FakeMarketplace::requestsTo(std::string_view path) const {
    std::lock_guard lock(m_state->requestsMutex);
    std::vector<RecordedRequest> matching;
    for (const RecordedRequest& request : m_state->recorded) {
        if (request.path == path)
            matching.push_back(request);
    }
    return matching;
}

bool FakeMarketplace::idle() const {
    return m_state->idle();
}

void FakeMarketplace::clearRequests() {
    // Both records are emptied under one lock, so no reader sees one without the other.
    std::lock_guard lock(m_state->requestsMutex);
    m_state->recorded.clear();
    m_state->bodyBytesSent.clear();
}

std::uint64_t FakeMarketplace::bodyBytesSent(std::string_view pathPrefix) const {
    std::lock_guard lock(m_state->requestsMutex);
    std::uint64_t total = 0;
    for (const auto& [path, bytes] : m_state->bodyBytesSent) {
        // A plain prefix of the text: "/img" also counts "/img2/a", and an empty prefix counts
        // every path.
        if (path.starts_with(pathPrefix))
            total += bytes;
    }
    return total;
}

std::string fixturePath(std::string_view name) {
    return std::string(QUOBIX_FIXTURES_DIR) + "/" + std::string(name);
}

std::string readFixture(std::string_view name) {
    const std::filesystem::path file = pathOfUtf8(fixturePath(name));
    // A missing fixture fails the test but does not throw; the caller goes on with empty text.
    if (!std::filesystem::is_regular_file(file)) {
        ADD_FAILURE() << "missing fixture " << fixturePath(name);
        return {};
    }
    return fileBytes(file);
}

std::string toGbk(std::string_view utf8) {
    return utf8ToGbk(utf8);
}

std::string gzipBytes(std::string_view bytes) {
    z_stream stream{};
    // 15 window bits + 16 asks zlib for a gzip wrapper instead of a zlib one.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("gzip: deflateInit2");
    }
    // With room for the largest possible result, one call of deflate with Z_FINISH does the whole
    // job.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32, '\0');
    // zlib declares its input pointer without const but only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Cut to the bytes written; total_out is read before deflateEnd releases the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Anything else means an unfinished stream. It is checked after deflateEnd so that the throw
    // does not leak zlib's memory.
    if (result != Z_STREAM_END)
        throw std::runtime_error("gzip: deflate");
    return out;
}

}  // namespace quobix::test
