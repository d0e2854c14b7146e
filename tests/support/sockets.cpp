#include "support/sockets.h"

#include <stdexcept>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quobix::test {
namespace {

#ifdef _WIN32
using Native = SOCKET;
using Length = int;
constexpr int kNoSignal = 0;

// Winsock's set-up, once for the process, before the first socket.
struct Winsock {
    Winsock() {
        WSADATA data;
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
            throw std::runtime_error("Winsock cannot start");
        }
    }
};
void ensureStarted() {
    static const Winsock started;
}
bool wouldRetry() {
    const int error = ::WSAGetLastError();
    return error == WSAEINTR || error == WSAEWOULDBLOCK;
}
int pollNative(pollfd* fds, std::size_t count, int timeoutMs) {
    return ::WSAPoll(fds, static_cast<ULONG>(count), timeoutMs);
}
#else
using Native = int;
using Length = socklen_t;
constexpr int kNoSignal = MSG_NOSIGNAL;  // a closed peer is an error, never a SIGPIPE
void ensureStarted() {}
bool wouldRetry() {
    return errno == EINTR || errno == EAGAIN;
}
int pollNative(pollfd* fds, std::size_t count, int timeoutMs) {
    const int ready = ::poll(fds, static_cast<nfds_t>(count), timeoutMs);
    return ready < 0 && errno == EINTR ? 0 : ready;
}
#endif

Native native(SocketHandle socket) {
    return static_cast<Native>(socket);
}

SocketHandle handle(Native socket) {
#ifdef _WIN32
    return socket == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(socket);
#else
    return socket < 0 ? kNoSocket : socket;
#endif
}

void setNonBlocking(Native socket) {
#ifdef _WIN32
    u_long on = 1;
    ::ioctlsocket(socket, static_cast<long>(FIONBIO), &on);
#else
    ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
#endif
}

}  // namespace

SocketHandle listenOnLoopback(int backlog, bool nonBlocking, int& port) {
    ensureStarted();
    const SocketHandle listener = handle(::socket(AF_INET, SOCK_STREAM, 0));
    if (listener == kNoSocket) {
        throw std::runtime_error("no socket");
    }
#ifndef _WIN32
    ::fcntl(native(listener), F_SETFD, FD_CLOEXEC);
#endif
    if (nonBlocking) {
        setNonBlocking(native(listener));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(native(listener), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(native(listener), backlog) != 0) {
        closeSocket(listener);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    Length length = sizeof address;
    ::getsockname(native(listener), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

SocketHandle acceptConnection(SocketHandle listener) {
    const SocketHandle connection = handle(::accept(native(listener), nullptr, nullptr));
    if (connection == kNoSocket) {
        return kNoSocket;
    }
#ifdef _WIN32
    // A socket accepted from a non-blocking listener does not block either on Winsock; the
    // servers wait in polls and then read and write blocking, as on POSIX systems.
    u_long off = 0;
    ::ioctlsocket(native(connection), static_cast<long>(FIONBIO), &off);
#else
    ::fcntl(native(connection), F_SETFD, FD_CLOEXEC);
#endif
    const int one = 1;
    ::setsockopt(native(connection), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one),
                 sizeof one);
    return connection;
}

std::ptrdiff_t sendSome(SocketHandle socket, std::string_view bytes, bool& retry) {
    const int size = bytes.size() > 0x40000000U ? 0x40000000 : static_cast<int>(bytes.size());
    const auto sent = static_cast<std::ptrdiff_t>(
        ::send(native(socket), bytes.data(), static_cast<std::size_t>(size), kNoSignal));
    retry = sent < 0 && wouldRetry();
    return sent;
}

std::ptrdiff_t receiveSome(SocketHandle socket, char* buffer, std::size_t size, bool& retry) {
    const int wanted = size > 0x40000000U ? 0x40000000 : static_cast<int>(size);
    const auto got = static_cast<std::ptrdiff_t>(
        ::recv(native(socket), buffer, static_cast<std::size_t>(wanted), 0));
    retry = got < 0 && wouldRetry();
    return got;
}

void shutdownSocket(SocketHandle socket) {
#ifdef _WIN32
    ::shutdown(native(socket), SD_BOTH);
#else
    ::shutdown(native(socket), SHUT_RDWR);
#endif
}

void closeSocket(SocketHandle socket) {
#ifdef _WIN32
    ::closesocket(native(socket));
#else
    ::close(native(socket));
#endif
}

int pollSockets(PolledSocket* sockets, std::size_t count, int timeoutMs) {
    constexpr std::size_t kMost = 8;
    pollfd fds[kMost]{};
    if (count > kMost) {
        return -1;
    }
    for (std::size_t i = 0; i < count; ++i) {
        fds[i].fd = native(sockets[i].socket);
        fds[i].events = sockets[i].forWriting ? POLLOUT : POLLIN;
    }
    const int ready = pollNative(fds, count, timeoutMs);
    for (std::size_t i = 0; i < count; ++i) {
        sockets[i].ready = ready > 0 && fds[i].revents != 0;
    }
    return ready;
}

SocketPair makeWakePair() {
#ifdef _WIN32
    int port = 0;
    const SocketHandle listener = listenOnLoopback(1, false, port);
    const SocketHandle writing = handle(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    if (writing == kNoSocket ||
        ::connect(native(writing), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closeSocket(listener);
        throw std::runtime_error("no wake pair");
    }
    const SocketHandle reading = handle(::accept(native(listener), nullptr, nullptr));
    closeSocket(listener);
    if (reading == kNoSocket) {
        closeSocket(writing);
        throw std::runtime_error("no wake pair");
    }
    return {reading, writing};
#else
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("no wake pair");
    }
    return {ends[0], ends[1]};
#endif
}

void wakeOnce(const SocketPair& pair) {
    const char byte = 1;
#ifdef _WIN32
    ::send(native(pair.writing), &byte, 1, 0);
#else
    [[maybe_unused]] const ssize_t written = ::write(native(pair.writing), &byte, 1);
#endif
}

void closePair(const SocketPair& pair) {
    closeSocket(pair.reading);
    closeSocket(pair.writing);
}

}  // namespace quobix::test
