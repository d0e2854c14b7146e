#pragma once
// The few socket calls the local test servers make, on POSIX sockets and on Winsock alike.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quobix::test {

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

// A TCP socket listening on 127.0.0.1 at a free port, which `port` receives; throws
// std::runtime_error when there is none. A non-blocking one never waits in accept.
SocketHandle listenOnLoopback(int backlog, bool nonBlocking, int& port);

// The next connection waiting at `listener`, Nagle's delay off; kNoSocket when none.
SocketHandle acceptConnection(SocketHandle listener);

// Bytes sent or received, 0 when the peer closed (receive), -1 on failure; `retry` tells
// a call that was merely interrupted or would have blocked.
std::ptrdiff_t sendSome(SocketHandle socket, std::string_view bytes, bool& retry);
std::ptrdiff_t receiveSome(SocketHandle socket, char* buffer, std::size_t size, bool& retry);

void shutdownSocket(SocketHandle socket);
void closeSocket(SocketHandle socket);

struct PolledSocket {
    SocketHandle socket = kNoSocket;
    bool forWriting = false;  // else for reading
    bool ready = false;       // set by pollSockets: readable, writable, closed or failed
};
// Waits up to `timeoutMs` for any of `sockets`; the count ready, or -1 on failure (0 also
// when interrupted).
int pollSockets(PolledSocket* sockets, std::size_t count, int timeoutMs);

// Two connected ends: a byte written into one makes the other readable, for waking every
// poll of a server at once.
struct SocketPair {
    SocketHandle reading = kNoSocket;
    SocketHandle writing = kNoSocket;
};
SocketPair makeWakePair();  // throws std::runtime_error when it cannot be made
void wakeOnce(const SocketPair& pair);
void closePair(const SocketPair& pair);

}  // namespace quobix::test
