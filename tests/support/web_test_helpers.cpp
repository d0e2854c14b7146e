#include "support/web_test_helpers.h"

#include "web/cookie_store.h"

namespace quobix::test {

FakeResponse page(std::string body, std::vector<std::pair<std::string, std::string>> headers,
                  int status) {
    FakeResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers = std::move(headers);
    return response;
}

std::string failureText(const std::optional<Failure>& failure) {
    return failure ? failure->message : std::string();
}

std::vector<std::string> headerNames(const RecordedRequest& request) {
    std::vector<std::string> names;
    for (const auto& [name, value] : request.headers) {
        names.push_back(name);
    }
    return names;
}

void WebServerTest::SetUp() {
    web::CookieStore::system().clear();
}

void WebServerTest::TearDown() {
    web::CookieStore::system().clear();
}

std::string WebServerTest::url(std::string_view target) const {
    return server.origin() + std::string(target);
}

RecordedRequest WebServerTest::onlyRequestTo(std::string_view path) const {
    const auto requests = server.requestsTo(path);
    // This check does not end the function, so with no request an empty record goes back instead
    // of front() of an empty list.
    EXPECT_EQ(requests.size(), 1u) << path;
    return requests.empty() ? RecordedRequest{} : requests.front();
}

SilentServer::SilentServer() {
    m_listener = listenOnLoopback(4, false, m_port);
    m_thread = std::thread([this] {
        const SocketHandle connection = acceptConnection(m_listener);
        if (connection == kNoSocket) {
            return;
        }
        m_accepted = true;
        char buffer[4096];
        bool retry = false;
        while (receiveSome(connection, buffer, sizeof buffer, retry) > 0 || retry) {
        }
        m_peerClosed = true;
        closeSocket(connection);
    });
}

SilentServer::~SilentServer() {
    shutdownSocket(m_listener);
    closeSocket(m_listener);
    m_thread.join();
}

std::string SilentServer::origin() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

}  // namespace quobix::test
