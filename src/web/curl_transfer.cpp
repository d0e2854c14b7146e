#include "web/curl_transfer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "base/per_thread.h"
#include "web/curl_global.h"
#include "web/transfer_abort.h"

namespace quobix::web::detail {

namespace {

constexpr int kPollSliceMs = 100;

// The multi handle owns the thread's connection and DNS caches; the share keeps TLS
// sessions, which the multi handle does not. Both serve one thread only, so they need no
// locks.
struct ThreadHandles {
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;

    ThreadHandles() {
        multi = curl_multi_init();
        share = curl_share_init();
        // A null share costs only the reuse of TLS sessions: newTransferHandle then leaves
        // CURLOPT_SHARE unset.
        if (share != nullptr) {
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
    }
    ~ThreadHandles() {
        curl_multi_cleanup(multi);
        curl_share_cleanup(share);
    }
    ThreadHandles(const ThreadHandles&) = delete;
    ThreadHandles& operator=(const ThreadHandles&) = delete;
};

ThreadHandles& threadHandles() {
    return perThread<ThreadHandles>();
}

}  // namespace

EasyHandle newTransferHandle() {
    if (!curlGlobalReady()) {
        // A program that forgot its CurlGlobal fails loudly here rather than setting libcurl
        // up on whatever thread asks first.
        static std::once_flag said;
        std::call_once(said,
                       [] { std::fputs("quobix: a request before libcurl's set-up\n", stderr); });
        return nullptr;
    }
    ThreadHandles& handles = threadHandles();
    EasyHandle handle(curl_easy_init());
    if (handle && handles.share != nullptr) {
        curl_easy_setopt(handle.get(), CURLOPT_SHARE, handles.share);
    }
    return handle;
}

void loadCookies(CURL* handle, const std::vector<Cookie>& cookies) {
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");  // the engine on, no file
    for (const Cookie& cookie : cookies) {
        // Each call adds one cookie. libcurl copies the string, so the temporary line may die
        // right after.
        curl_easy_setopt(handle, CURLOPT_COOKIELIST, toNetscapeLine(cookie).c_str());
    }
}

std::vector<Cookie> handleCookies(CURL* handle) {
    std::vector<Cookie> cookies;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &list) != CURLE_OK) {
        return cookies;
    }
    for (curl_slist* item = list; item != nullptr; item = item->next) {
        if (std::optional<Cookie> cookie = fromNetscapeLine(item->data)) {
            cookies.push_back(std::move(*cookie));
        }
    }
    curl_slist_free_all(list);
    return cookies;
}

TransferEnd performTransfer(CURL* handle, std::chrono::milliseconds timeLimit) {
    using Clock = std::chrono::steady_clock;
    CURLM* multi = threadHandles().multi;
    // Nothing has been added to the multi handle on this path, so there is nothing to remove.
    if (multi == nullptr || curl_multi_add_handle(multi, handle) != CURLM_OK) {
        return {CURLE_FAILED_INIT, false};
    }
    TransferEnd end;
    const Clock::time_point start = Clock::now();
    Clock::duration held{0};  // spent inside the abort check (a paused run waits there)
    for (;;) {
        const Clock::time_point beforeCheck = Clock::now();
        const bool stop = transferShouldStop();
        held += Clock::now() - beforeCheck;
        if (stop) {
            end.code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Time held in the check is taken off: 900 ms since the start with 600 ms held counts as
        // 300 ms used, which leaves 200 ms of a 500 ms limit.
        const Clock::duration used = Clock::now() - start - held;
        if (timeLimit.count() > 0 && used >= timeLimit) {
            end = {CURLE_OPERATION_TIMEDOUT, true};
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            end.code = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                end.code = message->data.result;
                done = true;
            }
        }
        if (done) {
            break;
        }
        // Tested after done, because running is also 0 when a transfer has ended normally and left
        // its message.
        if (running == 0) {
            end.code = CURLE_FAILED_INIT;  // ended without saying how: a failure all the same
            break;
        }
        int slice = kPollSliceMs;
        if (timeLimit.count() > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(timeLimit - used).count();
            // The cast rounds down, so 1 is added to wake just past the limit: 40.6 ms left gives
            // 41. With 250 ms left the slice stays at 100, so the abort check is not kept waiting
            // longer.
            slice = static_cast<int>(std::clamp<std::int64_t>(left + 1, 1, kPollSliceMs));
        }
        curl_multi_poll(multi, nullptr, 0, slice, nullptr);
    }
    // Every break leads here. The handle has to leave the multi handle before its owner cleans it
    // up; a reusable connection stays cached for the next request.
    curl_multi_remove_handle(multi, handle);
    return end;
}

}  // namespace quobix::web::detail
