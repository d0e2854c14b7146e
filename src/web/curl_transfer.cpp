#include "web/curl_transfer.h"

#include <array>
#include <mutex>

#include "web/transfer_abort.h"

namespace quobix::web::detail {

namespace {

constexpr int kPollSliceMs = 100;

// Only the DNS cache is shared between threads: libcurl supports sharing neither cookies
// nor connections between concurrent threads, so connections (and with them TLS sessions)
// stay with each thread's handles.
struct DnsShare {
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    DnsShare() {
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &DnsShare::lock);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &DnsShare::unlock);
        curl_share_setopt(share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<DnsShare*>(self)->locks[static_cast<std::size_t>(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<DnsShare*>(self)->locks[static_cast<std::size_t>(data)].unlock();
    }
};

DnsShare& dnsShare() {
    // Never destroyed: handles of threads that end late may still be attached at exit.
    static DnsShare* share = new DnsShare;
    return *share;
}

// One multi handle per thread owns the thread's connection cache; its easy handles take
// turns on it.
struct ThreadHandles {
    CURLM* multi = nullptr;
    CURL* plain = nullptr;
    CURL* withStore = nullptr;

    ThreadHandles() {
        ensureCurlGlobalInit();
        multi = curl_multi_init();
        plain = curl_easy_init();
        withStore = curl_easy_init();
    }
    ~ThreadHandles() {
        curl_easy_cleanup(plain);
        curl_easy_cleanup(withStore);
        curl_multi_cleanup(multi);
    }
    ThreadHandles(const ThreadHandles&) = delete;
    ThreadHandles& operator=(const ThreadHandles&) = delete;
};

ThreadHandles& threadHandles() {
    thread_local ThreadHandles handles;
    return handles;
}

}  // namespace

void ensureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        dnsShare();
    });
}

CURL* threadHandle(CookieUse use) {
    ThreadHandles& handles = threadHandles();
    CURL* handle = use == CookieUse::SystemStore ? handles.withStore : handles.plain;
    curl_easy_reset(handle);
    curl_easy_setopt(handle, CURLOPT_SHARE, dnsShare().share);
    return handle;
}

void loadCookies(CURL* handle, const std::vector<Cookie>& cookies) {
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, "ALL");
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");  // the engine on, no file
    for (const Cookie& cookie : cookies) {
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

CURLcode performTransfer(CURL* handle) {
    CURLM* multi = threadHandles().multi;
    if (curl_multi_add_handle(multi, handle) != CURLM_OK) {
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_OK;
    for (;;) {
        if (transferShouldStop()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                result = message->data.result;
                done = true;
            }
        }
        if (done) {
            break;
        }
        if (running == 0) {
            result = CURLE_FAILED_INIT;  // finished without telling how: treat as failed
            break;
        }
        curl_multi_poll(multi, nullptr, 0, kPollSliceMs, nullptr);
    }
    curl_multi_remove_handle(multi, handle);
    return result;
}

}  // namespace quobix::web::detail
