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

struct WebSettings {
    std::chrono::milliseconds connectTimeout = kConnectTimeout;
    std::chrono::seconds lowSpeedTime = kLowSpeedTime;  // at least one second takes effect
    long lowSpeedLimit = kLowSpeedLimit;
    std::size_t maxBodyBytes = kMaxBodyBytes;
    std::size_t maxHeaderBytes = kMaxHeaderBytes;
    long maxRedirects = kMaxRedirects;
};

// Process-wide; read at the start of every transfer.
WebSettings webSettings();
void setWebSettings(const WebSettings& settings);

// Sets the limits for its lifetime and puts the previous ones back (tests use it to make a
// stalled server end within a second or two).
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
