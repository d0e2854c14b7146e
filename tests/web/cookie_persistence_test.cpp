#include "web/cookie_persistence.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>

#include "support/fake_marketplace.h"
#include "support/files.h"
#include "support/waiting.h"
#include "support/web_test_helpers.h"
#include "web/page_request.h"
#include "web/read_cookies.h"

namespace quobix::web {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives a test a folder of its own and deletes it at the end of the scope. The process id keeps
// parallel runs apart, and the counter keeps folders within one run apart.
class ScratchFolder {
public:
    ScratchFolder() {
        static int counter = 0;
        m_path = fs::temp_directory_path() /
                 ("quobix-cookies-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a folder left by an earlier run that was cut short may still
        // be here.
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~ScratchFolder() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The remaining fields keep their defaults, so tests set expiry, path and flags themselves where
// they matter.
Cookie cookie(std::string domain, std::string name, std::string value) {
    Cookie c;
    c.domain = std::move(domain);
    c.name = std::move(name);
    c.value = std::move(value);
    return c;
}

std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

void writeFile(const fs::path& file, std::string_view bytes, mode_t mode) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // before chmod runs. Setting the mode afterwards makes it exact whatever the umask is.
    std::ofstream(file, std::ios::binary) << bytes;
    ::chmod(file.c_str(), mode);
}

mode_t modeOf(const fs::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    // The mask drops the file type bits and keeps the permissions for owner, group and others.
    return info.st_mode & 0777;
}

// Creating the file with wide rights and narrowing them afterwards would leave a moment in
// which others can read the login; a permissive umask shows the file is never made that way.
class PermissiveUmask {
public:
    PermissiveUmask() : m_previous(::umask(0)) {}
    // The umask belongs to the whole process, so it has to be restored before other tests create
    // files.
    ~PermissiveUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

TEST(CookieFile, KeepsSessionAndLastingCookiesButNotExpiredOnes) {
    ScratchFolder folder;
    const fs::path file = cookieFilePath(folder.path());
    EXPECT_EQ(file.filename(), "cookies.txt");

    CookieStore store;
    Cookie session = cookie("login.1688.com", "cookie2", "session-login");
    session.httpOnly = true;
    // The file separates its fields with tabs, so the tab in this value shows that such a value
    // survives the round trip.
    Cookie lasting = cookie("1688.com", "cna", "a b\tc");
    lasting.includeSubdomains = true;
    lasting.expires = now() + 86400;
    Cookie secure = cookie("127.0.0.1", "t", "1");
    secure.secure = true;
    secure.path = "/member";
    Cookie expired = cookie("1688.com", "old", "gone");
    expired.expires = now() - 10;
    for (const Cookie& c : {session, lasting, secure, expired}) {
        store.set(c);
    }

    PermissiveUmask umask;
    // Starts with text in it to show that a successful save empties it.
    std::string error = "stale";
    ASSERT_TRUE(saveCookieFile(store, file, &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(test::fileBytes(file).find("gone"), std::string::npos);

    CookieStore restarted;
    EXPECT_EQ(loadCookieFile(restarted, file), 3u);
    const std::vector<Cookie> back = restarted.cookies();
    ASSERT_EQ(back.size(), 3u);
    for (const Cookie& c : {session, lasting, secure}) {
        // Looks each cookie up instead of comparing positions, so the order in the file is left
        // open.
        EXPECT_NE(std::find(back.begin(), back.end(), c), back.end()) << c.name;
    }
    // Nothing but the cookie file itself is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(CookieFile, AnExistingFileIsNarrowedToItsOwnerWhenLoaded) {
    ScratchFolder folder;
    const fs::path file = cookieFilePath(folder.path());
    // The fields are host, subdomain flag, path, secure flag, expiry, name and value; an expiry of
    // 0 marks a session cookie.
    writeFile(file, "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc\n", 0644);
    CookieStore store;
    EXPECT_EQ(loadCookieFile(store, file), 1u);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(store.cookieTextFor("http://127.0.0.1/"), "sid=abc");
}

TEST(CookieFile, CorruptOrMissingFilesLoadAsEmptyAndGoodLinesSurvive) {
    ScratchFolder folder;
    const fs::path file = cookieFilePath(folder.path());
    CookieStore store;
    EXPECT_EQ(loadCookieFile(store, file), 0u);  // missing

    std::string garbage;
    for (int i = 0; i < 4096; ++i) {
        // 7919 is odd, so each run of 256 steps yields every byte value once, including NUL, tab
        // and line feed, and the data is the same on each run.
        garbage += static_cast<char>((i * 7919) & 0xFF);
    }
    // The explicit length of 10 keeps the NUL bytes, at which the string would otherwise end. In
    // the last two entries the expiry does not fit in 64 bits and the value field is absent.
    for (const std::string& bytes :
         {garbage, std::string("\0\0\0\t\t\t\t\t\t\n", 10), std::string("\t\t\t\t\t\t"),
          std::string("a.com\tTRUE\t/\tFALSE\t99999999999999999999999\tn\tv\n"),
          std::string("a.com\tTRUE\t/\tFALSE\t0\tn")}) {
        writeFile(file, bytes, 0600);
        EXPECT_EQ(loadCookieFile(store, file), 0u);
    }
    EXPECT_TRUE(store.cookies().empty());

    // The leading line feed ends the garbage, so the good line starts afresh. Its "\r" must not
    // become part of the value, and "#HttpOnly_" marks a cookie although "#" otherwise starts a
    // comment.
    writeFile(file,
              garbage +
                  "\n127.0.0.1\tFALSE\t/\tFALSE\t0\tgood\t1\r\n#HttpOnly_127.0.0.1\tFALSE\t/"
                  "\tFALSE\t0\thidden\t2\nbroken line\n",
              0600);
    EXPECT_EQ(loadCookieFile(store, file), 2u);
    EXPECT_EQ(store.cookieTextFor("http://127.0.0.1/"), "good=1; hidden=2");

    // What one load takes, a save and a second load keep: a hand-edited ".#host" is no
    // cookie at all rather than one that the saved file turns into a comment.
    writeFile(file, ".#a.example\tFALSE\t/\tFALSE\t0\thash\t1\n", 0600);
    CookieStore handEdited;
    EXPECT_EQ(loadCookieFile(handEdited, file), 0u);
    // Puts one valid cookie in, so the comparison below is not between two empty stores.
    handEdited.set(store.cookies().front());
    ASSERT_TRUE(saveCookieFile(handEdited, file));
    CookieStore reloaded;
    loadCookieFile(reloaded, file);
    EXPECT_EQ(reloaded.cookies(), handEdited.cookies());

    // A folder where the file should be is no cookie file either.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(loadCookieFile(store, file), 0u);
}

TEST(CookieFile, AFloodedFileIsTrimmedToItsNewestCookiesAndSaysSo) {
    ScratchFolder folder;
    const fs::path file = cookieFilePath(folder.path());
    std::string lines = "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tlogin\n";
    for (int i = 0; i < 500; ++i)
        lines += "127.0.0.1\tFALSE\t/\tFALSE\t0\tflood" + std::to_string(i) + "\t1\n";
    writeFile(file, lines, 0600);

    CookieStore store;
    const std::string line = loadTrimmedCookieFile(store, file);
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find("321"), std::string::npos) << line;  // 501 read, 180 kept
    ASSERT_EQ(store.size(), kMaxCookiesPerHost);
    EXPECT_EQ(store.cookies().front().name, "flood320");
    EXPECT_EQ(line.find("login"), std::string::npos) << "no cookie value in a message";

    // The file itself was written back trimmed; a second start reads no flood.
    CookieStore next;
    EXPECT_EQ(loadTrimmedCookieFile(next, file), "");
    EXPECT_EQ(next.cookies(), store.cookies());
}

TEST(CookieFile, AFailedWriteNamesTheFileButNoCookie) {
    ScratchFolder folder;
    // A regular file stands where the path needs a folder, so the write fails whatever rights the
    // user running the test has.
    writeFile(folder.path() / "options", "a file, not a folder", 0600);
    CookieStore store;
    store.set(cookie("127.0.0.1", "sid", "secret-login-value"));
    std::string error;
    EXPECT_FALSE(saveCookieFile(store, folder.path() / "options" / "cookies.txt", &error));
    EXPECT_NE(error.find("options"), std::string::npos) << error;
    EXPECT_EQ(error.find("secret-login-value"), std::string::npos) << error;
}

TEST(CookiePersistence, WritesSoonAfterAChangeAndWhateverIsLeftAtTheEnd) {
    ScratchFolder folder;
    const fs::path file = cookieFilePath(folder.path());
    CookieStore store;
    {
        CookiePersistence persistence(store, file, 20ms);
        store.set(cookie("127.0.0.1", "a", "1"));
        // The write happens on its own some time after the change, so the test polls for it. If
        // none comes, ASSERT stops before the file is read.
        ASSERT_TRUE(test::eventually([&] { return persistence.writes() > 0; }));
        EXPECT_EQ(persistence.lastError(), "");
        CookieStore reloaded;
        loadCookieFile(reloaded, file);
        EXPECT_EQ(reloaded.cookieTextFor("http://127.0.0.1/"), "a=1");
    }
    {
        // A change that the delay has not yet written is written when the program ends.
        CookiePersistence persistence(store, file, std::chrono::hours(1));
        // The hour's delay cannot run out during the test, so the write has to come from the
        // destructor at the closing brace. Removing "a" also shows that the file is replaced and
        // not added to: "b=2" alone comes back.
        store.remove("127.0.0.1", "/", "a");
        store.set(cookie("127.0.0.1", "b", "2"));
    }
    CookieStore reloaded;
    loadCookieFile(reloaded, file);
    EXPECT_EQ(reloaded.cookieTextFor("http://127.0.0.1/"), "b=2");
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST(CookiePersistence, CookiesFromAnAnswerOutliveARestart) {
    ScratchFolder folder;
    const fs::path file = cookieFilePath(folder.path());
    test::FakeMarketplace server;
    test::FakeResponse login;
    login.body = "welcome";
    // One cookie has no lifetime and the other lasts an hour; both must be in the file for the
    // load below to return 2.
    login.headers = {{"Set-Cookie", "session=s1; path=/"},
                     {"Set-Cookie", "token=t1; path=/; HttpOnly; Max-Age=3600"}};
    server.serve("/login", login);
    server.serve("/member", test::FakeResponse{});

    // fetch works with this shared store, so a local one would not receive the cookies of the
    // answer.
    CookieStore& store = CookieStore::system();
    store.clear();
    {
        // The scope must close before the store is cleared. The destructor then saves the two
        // cookies; clearing inside the scope could save an empty store instead.
        CookiePersistence persistence(store, file, 50ms);
        PageRequest request;
        request.url = server.origin() + "/login";
        EXPECT_EQ(fetch(request), "welcome");
    }
    store.clear();  // the program ends; a new one starts with an empty store
    EXPECT_EQ(loadCookieFile(store, file), 2u);
    PageRequest later;
    later.url = server.origin() + "/member";
    fetch(later);
    // The server's own record of the request proves that the reloaded cookies are really sent, the
    // HttpOnly one included.
    EXPECT_EQ(server.requestsTo("/member").at(0).header("Cookie"), "session=s1; token=t1");
    store.clear();
}

TEST(ReadCookies, IncludesHttpOnlyCookiesAndNeverCutsALongText) {
    CookieStore& store = CookieStore::system();
    store.clear();
    Cookie visible = cookie("127.0.0.1", "visible", "1");
    Cookie hidden = cookie("127.0.0.1", "hidden", "2");
    hidden.httpOnly = true;
    Cookie secureOnly = cookie("127.0.0.1", "tls", "3");
    secureOnly.secure = true;
    Cookie elsewhere = cookie("other.example", "x", "4");
    for (const Cookie& c : {visible, hidden, secureOnly, elsewhere}) {
        store.set(c);
    }
    // The address has no scheme and is treated as plain HTTP, so the secure cookie is left out, as
    // is the one of the other host.
    EXPECT_EQ(readCookies("127.0.0.1/offer/1.html"), "visible=1; hidden=2");
    EXPECT_EQ(readCookies("nobody.example/"), "");

    // A Cookie text of more than 3,000 characters comes back whole, never cut.
    const std::string longValue(5000, 'v');
    store.set(cookie("127.0.0.1", "long", longValue));
    const std::string text = readCookies("127.0.0.1/");
    EXPECT_NE(text.find("long=" + longValue), std::string::npos);
    // The long value must not push out the cookies set before it.
    EXPECT_NE(text.find("hidden=2"), std::string::npos);
    store.clear();
}

}  // namespace
}  // namespace quobix::web
