#include "web/cookie_persistence.h"

#include <condition_variable>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/atomic_file.h"
#include "base/owner_only.h"
#include "base/path_text.h"
#include "base/regular_file.h"

namespace fs = std::filesystem;

namespace quobix::web {

namespace {

// Far beyond any real jar; a file this big is not ours.
constexpr std::uintmax_t kMaxCookieFileBytes = 16u << 20;

constexpr std::string_view kFileHeader =
    "# Netscape HTTP Cookie File\n"
    "# The marketplace login of Quobix. It lets anyone who has it act as you: do not share.\n";

// A cookie whose fields would break the line format is not written: it could not be read
// back as itself.
bool writable(const Cookie& cookie) {
    const auto clean = [](std::string_view field, bool tabAllowed) {
        for (const char c : field) {
            if (c == '\n' || c == '\r' || (c == '\t' && !tabAllowed)) {
                return false;
            }
        }
        return true;
    };
    return !cookie.domain.empty() && !cookie.name.empty() && clean(cookie.domain, false) &&
           clean(cookie.path, false) && clean(cookie.name, false) && clean(cookie.value, true);
}

}  // namespace

fs::path cookieFilePath(const fs::path& optionsDir) {
    return optionsDir / kCookieFileName;
}

std::size_t loadCookieFile(CookieStore& store, const fs::path& file, std::size_t* dropped) {
    if (dropped) {
        *dropped = 0;
    }
    // Never through a link, and never waiting on a pipe or a device at the name.
    Result<RegularFile> opened = RegularFile::open(file, LinkPolicy::Refuse);
    if (!opened) {
        return 0;
    }
    // A file readable by others (copied in, or made by hand) is narrowed now, before the
    // program adds anything to it.
    if (opened->openToOthers() && opened->ownedByUser()) {
        narrowToOwner(file, opened->descriptor());
    }
    const Result<std::string> read = opened->readAll(kMaxCookieFileBytes);
    if (!read) {
        return 0;
    }
    const std::string& bytes = *read;

    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    std::size_t taken = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        const std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        std::optional<Cookie> cookie = fromNetscapeLine(line);
        if (!cookie || cookie->expiredAt(now) || !writable(*cookie)) {
            continue;
        }
        const std::size_t pushedOut = store.set(std::move(*cookie));
        ++taken;
        if (dropped) {
            *dropped += pushedOut;
        }
    }
    return taken;
}

std::string loadTrimmedCookieFile(CookieStore& store, const fs::path& file) {
    std::size_t dropped = 0;
    loadCookieFile(store, file, &dropped);
    if (dropped == 0) {
        return {};
    }
    saveCookieFile(store, file);
    return "cookie 文件 " + utf8Of(file) + " 存有的 cookie 超出上限（每个域名 " +
           std::to_string(kMaxCookiesPerHost) + " 个，共 " + std::to_string(kMaxCookies) +
           " 个）：已舍弃最旧的 " + std::to_string(dropped) + " 个";
}

bool saveCookieFile(const CookieStore& store, const fs::path& file, std::string* error) {
    std::string text(kFileHeader);
    for (const Cookie& cookie : store.cookies()) {
        if (writable(cookie)) {
            text += toNetscapeLine(cookie);
            text += '\n';
        }
    }
    const Status written = replaceFileContents(file, text, FileMode::OwnerOnly);
    if (error) {
        *error = written ? std::string() : written.failure().message;
    }
    return written.ok();
}

struct CookiePersistence::State {
    std::mutex mutex;
    std::condition_variable wake;
    bool dirty = false;
    bool stopping = false;
    std::size_t writes = 0;
    std::string lastError;
    std::mutex writeMutex;  // one write at a time, from the thread or from flush()
    std::thread thread;
};

CookiePersistence::CookiePersistence(CookieStore& store, fs::path file,
                                     std::chrono::milliseconds delay)
    : m_store(store), m_file(std::move(file)), m_delay(delay), m_state(std::make_shared<State>()) {
    // The listener only marks the shared state; removeListener in the destructor waits for a
    // call in progress, so no call outlives this object.
    m_listenerId = m_store.addListener([state = m_state] {
        std::lock_guard lock(state->mutex);
        state->dirty = true;
        state->wake.notify_all();
    });
    try {
        m_state->thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // Without a thread of its own the file is still written by flush() and at the end;
        // changes in between wait for that.
    }
}

CookiePersistence::~CookiePersistence() {
    m_store.removeListener(m_listenerId);
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->wake.notify_all();
    }
    if (m_state->thread.joinable()) {
        m_state->thread.join();
    }
    flush();
}

void CookiePersistence::run() {
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    for (;;) {
        state.wake.wait(lock, [&] { return state.dirty || state.stopping; });
        if (state.stopping) {
            return;  // the destructor writes what is left
        }
        // Let a burst of changes (a login page sets a dozen cookies) settle into one write.
        state.wake.wait_for(lock, m_delay, [&] { return state.stopping; });
        if (state.stopping) {
            return;
        }
        lock.unlock();
        writeNow();
        lock.lock();
    }
}

bool CookiePersistence::flush() {
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->dirty) {
            return m_state->lastError.empty();
        }
    }
    return writeNow();
}

bool CookiePersistence::writeNow() {
    std::lock_guard writing(m_state->writeMutex);
    {
        // Cleared before the snapshot is taken: a change after this point marks it again.
        std::lock_guard lock(m_state->mutex);
        m_state->dirty = false;
    }
    std::string error;
    const bool written = saveCookieFile(m_store, m_file, &error);
    std::lock_guard lock(m_state->mutex);
    ++m_state->writes;
    m_state->lastError = std::move(error);
    return written;
}

std::size_t CookiePersistence::writes() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->writes;
}

std::string CookiePersistence::lastError() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->lastError;
}

}  // namespace quobix::web
