#pragma once
// Where the bytes of one transfer go: the body up to its cap, the final answer's header
// block, and a watch for a connection on which nothing moves any more.

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace quobix::web::detail {

struct TransferSink {
    std::string body;
    // The latest answer's raw header lines, each ending in "\r\n" (the blank line that ends
    // the block included): an answer that follows a redirect replaces those before it. Lines
    // past the cap are dropped.
    std::string headerBlock;
    std::size_t maxBody = 0;
    std::size_t maxHeader = 0;
    bool bodyTooLarge = false;  // the body passed its cap; the transfer was ended
    bool sawSetCookie = false;  // in any answer of the redirect chain
    bool idleExpired = false;   // watchIdle ended the transfer

    // Receives the handle's body and header bytes. The sink must outlive the transfer.
    void attach(CURL* handle);

    // Ends the transfer, once connected, when no byte has moved either way for `limit` (the
    // per-phase limit of request.h). libcurl's own low-speed check averages over whole
    // seconds, too coarse for a limit of a second or two.
    void watchIdle(CURL* handle, std::chrono::milliseconds limit);

    // For the progress callback.
    CURL* watched = nullptr;
    std::chrono::steady_clock::duration idleLimit{0};
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
};

}  // namespace quobix::web::detail
