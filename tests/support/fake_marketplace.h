#pragma once
// A stand-in for the marketplace and every other endpoint the product talks to: a small
// HTTP/1.1 server on 127.0.0.1 with an ephemeral port and its own threads. It records every
// request byte-faithfully (header names in the case and order they arrived, duplicates
// kept), because the engine's header rules are about exactly those details; that is also
// why it reads the wire itself instead of going through a library that folds header names.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quobix::test {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;   // raw, without "?"
    std::string target;  // path[?query], as on the request line
    std::string body;    // de-chunked when the client sent it chunked
    std::vector<std::pair<std::string, std::string>> headers;  // in the order received
    // When the server had read the whole request: pacing is judged by these.
    std::chrono::steady_clock::time_point arrivedAt{};

    // First value of the header, name compared without case; "" when absent.
    std::string header(std::string_view name) const;
    // "Name: value" for every header, in the order received.
    std::vector<std::string> headerLines() const;
};

struct FakeResponse {
    int status = 200;
    std::string body;                       // raw bytes (GBK pages as bytes)
    std::string contentType = "text/html";  // no charset: the client reads GBK; "" sends none
    // e.g. {"Set-Cookie","a=1; path=/"}. A 200 answer with an ETag or Last-Modified line answers
    // a request that names it in If-None-Match (If-Modified-Since) with 304 and no body.
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};  // wait before answering
    bool stall = false;  // send the headers and a few bytes, then nothing more until shutdown
    std::size_t stallAfterBytes = 4;  // with stall: how much of the body goes first
    // Send the headers and this many bytes of the body, then close the connection.
    std::optional<std::size_t> closeAfterBytes;
    std::size_t bytesPerSecond = 0;  // send the body at this rate, a piece at a time; 0: at once
    bool sendLength = true;  // false: no Content-Length; the body ends when the connection does
};

using Handler = std::function<FakeResponse(const RecordedRequest&)>;

class FakeMarketplace {
public:
    FakeMarketplace();   // listening when constructed
    ~FakeMarketplace();  // stops, ends stalled answers, joins every thread
    FakeMarketplace(const FakeMarketplace&) = delete;
    FakeMarketplace& operator=(const FakeMarketplace&) = delete;

    int port() const;
    std::string origin() const;  // "http://127.0.0.1:<port>"

    // `target` is an exact "path" or "path?query". A request whose "path?query" is registered
    // wins, else its path; anything else answers 404 with an empty body.
    void serve(std::string target, FakeResponse response);
    void serve(std::string target, Handler handler);
    void redirect(std::string target, std::string location, int status = 302);

    // Added to every answer (on top of a response's own delay): for benchmarks.
    void setLatency(std::chrono::milliseconds perAnswer);
    // Every answer from now on sets this many cookies never set before, as a hostile or
    // broken server may; 0 stops it.
    void setCookieFlood(std::size_t newCookiesPerAnswer);

    std::vector<RecordedRequest> requests() const;  // every request, in arrival order
    std::vector<RecordedRequest> requestsTo(std::string_view path) const;  // by exact path
    void clearRequests();  // and the byte count below
    // The bytes of the answers' bodies sent so far to paths that start with `pathPrefix`
    // (a 304 sends none).
    std::uint64_t bodyBytesSent(std::string_view pathPrefix = {}) const;
    // No connection is waiting to be taken or being served: every request a client sent
    // before it closed its connections (or died) has been recorded.
    bool idle() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

std::string fixturePath(std::string_view name);  // QUOBIX_FIXTURES_DIR + "/" + name
std::string readFixture(std::string_view name);  // bytes of a fixture; "" and a failure if missing
std::string toGbk(std::string_view utf8);        // for tests writing GBK pages inline
std::string gzipBytes(std::string_view bytes);   // RFC 1952 member, for compressed answers

}  // namespace quobix::test
