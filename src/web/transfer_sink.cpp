/*
 * Gives libcurl callbacks that share one TransferSink through the user pointer: body bytes and
 * header lines gather there, and the progress callback times silence. The body and progress
 * callbacks can end the transfer by their return value, and leave a flag in the sink that tells
 * why. Both caps start at 0, so they must be set before the transfer runs.
 */
#include "web/transfer_sink.h"

#include "text/strings.h"

namespace quobix::web::detail {

namespace {

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<TransferSink*>(user);
    const std::size_t bytes = size * count;
    if (sink.body.size() + bytes > sink.maxBody) {
        sink.bodyTooLarge = true;
        return 0;  // ends the transfer
    }
    sink.body.append(data, bytes);
    return bytes;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<TransferSink*>(user);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
        sink.headerBlock.clear();  // only the final answer's headers are kept
    }
    // Looked for before the cap applies and not reset by a new status line, so a dropped or
    // replaced line still counts.
    if (findIgnoreCase(line, "set-cookie") != std::string_view::npos) {
        sink.sawSetCookie = true;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    // The 2 is for the line end put back below: with a cap of 100 and 90 bytes held, 8 more
    // characters fit and 9 are dropped.
    if (sink.headerBlock.size() + line.size() + 2 <= sink.maxHeader) {
        sink.headerBlock.append(line);
        sink.headerBlock.append("\r\n");
    }
    // The full count even for a dropped line, since libcurl fails the transfer on any other.
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& sink = *static_cast<TransferSink*>(user);
    const auto now = std::chrono::steady_clock::now();
    curl_off_t connectTime = 0;
    curl_easy_getinfo(sink.watched, CURLINFO_CONNECT_TIME_T, &connectTime);
    if (connectTime == 0 || downloaded != sink.lastDown || uploaded != sink.lastUp) {
        sink.lastActivity = now;  // still connecting (its own limit applies), or bytes moved
        sink.lastDown = downloaded;
        sink.lastUp = uploaded;
        return 0;
    }
    if (now - sink.lastActivity >= sink.idleLimit) {
        sink.idleExpired = true;
        return 1;  // ends the transfer
    }
    return 0;
}

}  // namespace

void TransferSink::attach(CURL* handle) {
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
}

void TransferSink::watchIdle(CURL* handle, std::chrono::milliseconds limit) {
    watched = handle;
    idleLimit = limit;
    lastActivity = std::chrono::steady_clock::now();
    // libcurl calls the progress function only while NOPROGRESS is 0.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
}

}  // namespace quobix::web::detail
