#pragma once
// What the request-engine suites share: answers made in one line, a fixture that runs a fake
// marketplace over an empty system cookie store, and a server that takes a connection and
// never answers.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "base/result.h"
#include "support/fake_marketplace.h"
#include "support/sockets.h"

namespace quobix::test {

// A 200 answer (or `status`) with this body and these extra header lines.
FakeResponse page(std::string body, std::vector<std::pair<std::string, std::string>> headers = {},
                  int status = 200);

// The words a request's failure gives the Run log; "" for none.
std::string failureText(const std::optional<Failure>& failure);

// The header names of a request, in the order they arrived.
std::vector<std::string> headerNames(const RecordedRequest& request);

// A fake marketplace, and the system cookie store empty before and after each test.
class WebServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string url(std::string_view target) const;  // the server's origin + target
    // The one request that reached `path`; a failure when there were none or several.
    RecordedRequest onlyRequestTo(std::string_view path) const;

    FakeMarketplace server;
};

// Takes one connection on 127.0.0.1 and reads what comes but never answers; it notes when
// the client has closed its end, which is how a test sees that no transfer is left running.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string origin() const;  // "http://127.0.0.1:<port>"
    bool accepted() const { return m_accepted; }
    bool peerClosed() const { return m_peerClosed; }

private:
    SocketHandle m_listener = kNoSocket;
    int m_port = 0;
    std::atomic<bool> m_accepted{false};
    std::atomic<bool> m_peerClosed{false};
    std::thread m_thread;
};

}  // namespace quobix::test
