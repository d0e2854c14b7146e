#pragma once
// Limits that every transfer of the program obeys. Without them a server that stopped
// sending in mid-answer would hold a worker forever; these end such a transfer, and keep a
// hostile or broken server from filling memory.

#include <chrono>
#include <cstddef>

namespace quobix::web {

inline constexpr std::chrono::milliseconds kConnectTimeout{15'000};
// A transfer that moves fewer than kLowSpeedLimit bytes per second for kLowSpeedTime ends.
inline constexpr std::chrono::seconds kLowSpeedTime{30};
inline constexpr long kLowSpeedLimit = 1;
inline constexpr std::size_t kMaxBodyBytes = 64u << 20;   // after content decoding
inline constexpr std::size_t kMaxHeaderBytes = 1u << 20;  // the whole response header block
inline constexpr long kMaxRedirects = 10;

// What a request is for; each kind has its own limit on the whole request, from the first
// connect to the last byte. The low-speed check alone lets a server that trickles a few bytes
// a second hold a worker for hours; these end such an answer. Time that a paused run holds a
// transfer does not count.
enum class RequestKind { Page, Picture, PropertyList };
inline constexpr std::chrono::seconds kPageTimeLimit{60};
inline constexpr std::chrono::seconds kPictureTimeLimit{120};
inline constexpr std::chrono::seconds kPropertyListTimeLimit{90};

struct WebSettings {
    std::chrono::milliseconds connectTimeout = kConnectTimeout;
    std::chrono::seconds lowSpeedTime = kLowSpeedTime;  // at least one second takes effect
    long lowSpeedLimit = kLowSpeedLimit;
    std::size_t maxBodyBytes = kMaxBodyBytes;
    std::size_t maxHeaderBytes = kMaxHeaderBytes;
    long maxRedirects = kMaxRedirects;
    std::chrono::milliseconds pageTimeLimit = kPageTimeLimit;
    std::chrono::milliseconds pictureTimeLimit = kPictureTimeLimit;
    std::chrono::milliseconds propertyListTimeLimit = kPropertyListTimeLimit;

    std::chrono::milliseconds timeLimit(RequestKind kind) const;
};

// Process-wide; read at the start of every transfer.
WebSettings webSettings();
void setWebSettings(const WebSettings& settings);

// Sets the limits for its lifetime and puts the previous ones back (tests use it to make a
// stalled or trickling server end within a second or two).
class ScopedWebSettings {
public:
    explicit ScopedWebSettings(const WebSettings& settings);
    ~ScopedWebSettings();
    ScopedWebSettings(const ScopedWebSettings&) = delete;
    ScopedWebSettings& operator=(const ScopedWebSettings&) = delete;

private:
    WebSettings m_previous;
};

}  // namespace quobix::web
