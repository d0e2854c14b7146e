/*
 * Builds answers and picks recorded requests apart for the web tests. The fixture clears the
 * system cookie store on both sides of a test, so no cookie passes from one to the next.
 * SilentServer handles its one connection on a background thread and reports through two atomic
 * flags.
 */
#include "support/web_test_helpers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the system choose a free one, which getsockname reads back below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 4);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0) {
            return;
        }
        m_accepted = true;
        char buffer[4096];
        // Ends on 0 when the client closes and on -1 for an error; both set the flag.
        while (::recv(connection, buffer, sizeof buffer, 0) > 0) {
        }
        m_peerClosed = true;
        ::close(connection);
    });
}

// On Linux the shutdown wakes a thread still in accept. It does not touch a connection already
// taken, so the join then waits until the client has closed its end.
SilentServer::~SilentServer() {
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    m_thread.join();
}

std::string SilentServer::origin() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

}  // namespace quobix::test
