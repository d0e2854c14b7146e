#pragma once
// The shared cookie store between program runs: a cookie file in the options folder, loaded
// at start and written again shortly after every change and at exit, so that the seller's
// login outlives the program. Session cookies (those without an expiry) are kept too: the
// marketplace's login is one, and a seller who logged in yesterday expects to be logged in
// today. Cookies that have expired are neither sent nor written, as a browser would drop them.
//
// The file holds a live login, so it is readable by its owner only: written through a fresh
// file created with mode 0600 and renamed over the old one, and an existing file found with
// wider rights is narrowed when it is loaded. Nothing here ever puts a cookie value into a
// message.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "web/cookie_store.h"

namespace quobix::web {

inline constexpr const char* kCookieFileName = "cookies.txt";

// optionsDir / "cookies.txt".
std::filesystem::path cookieFilePath(const std::filesystem::path& optionsDir);

// Adds the cookies of `file` (Netscape cookie-file lines) to `store` and returns how many it
// took. A missing, unreadable or oversized file gives 0; lines that cannot be read, and
// cookies that have expired, are skipped, so a corrupt file loads as empty. The store's
// bounds hold for the file too: a flooded file keeps its newest cookies, and `dropped`
// (when given) learns how many older ones were left out.
std::size_t loadCookieFile(CookieStore& store, const std::filesystem::path& file,
                           std::size_t* dropped = nullptr);

// What a program start does with the cookie file: loads it into `store` and, when the
// bounds left cookies out, writes it back as trimmed, so that the next start does not read
// the flood again. Returns the Run log line that says so, "" when nothing was left out.
std::string loadTrimmedCookieFile(CookieStore& store, const std::filesystem::path& file);

// Writes every live cookie of `store` to `file`, replacing it whole. Returns false, with a
// reason naming the file (never a cookie) in `error` when given, when it could not be written.
bool saveCookieFile(const CookieStore& store, const std::filesystem::path& file,
                    std::string* error = nullptr);

// Keeps `file` up to date with `store` while it lives: a change is written `delay` after it
// happened (later changes within that time go along in the same write), and whatever is
// still unwritten is written when it is destroyed.
class CookiePersistence {
public:
    CookiePersistence(CookieStore& store, std::filesystem::path file,
                      std::chrono::milliseconds delay = std::chrono::milliseconds(1500));
    ~CookiePersistence();
    CookiePersistence(const CookiePersistence&) = delete;
    CookiePersistence& operator=(const CookiePersistence&) = delete;

    // Writes now when something is unwritten; false when that write failed.
    bool flush();

    const std::filesystem::path& file() const { return m_file; }
    // Writes made so far, and the reason the last one failed ("" when it did not).
    std::size_t writes() const;
    std::string lastError() const;

private:
    struct State;
    bool writeNow();
    void run();

    CookieStore& m_store;
    std::filesystem::path m_file;
    std::chrono::milliseconds m_delay;
    std::shared_ptr<State> m_state;
    int m_listenerId = 0;
};

}  // namespace quobix::web
