/*
 * Sets up a harvest run against a fake marketplace, records what the run reports, and reads its
 * results back for comparison. RunTest::SetUp prepares a folder and the hosts, the serve helpers
 * decide how the marketplace answers, and session() builds the session on first use, handing it
 * the list, options, log, events and dialogs held by the test. While a run works, RecordingEvents
 * stores its reports under a mutex and ScriptedDialogs answers its questions from preset fields.
 * Afterwards the free functions turn the log and the package files into plain strings. Settings
 * that the session takes at creation must be in place before the first session() call.
 */
#include "run_fixture.h"

#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

#include <unistd.h>

#include "base/path_text.h"
#include "shell/settings_file.h"
#include "support/taobao_services.h"
#include "support/temp_folder.h"
#include "text/encoding.h"
#include "text/strings.h"

namespace quobix::test {

namespace fs = std::filesystem;

void RecordingEvents::runPhaseChanged(RunPhase phase) {
    std::lock_guard lock(m_mutex);
    m_phases.push_back(phase);
}

// The view is copied into a string of its own, because the text behind it need not outlive the
// call.
void RecordingEvents::pauseCaptionChanged(std::string_view caption) {
    std::lock_guard lock(m_mutex);
    m_captions.emplace_back(caption);
}

void RecordingEvents::securityCheck(const std::string& loginAddress) {
    std::lock_guard lock(m_mutex);
    m_securityChecks.push_back(loginAddress);
}

// The figure never goes back, not even for a second run with the same recorder: after 10/10, a
// report of 1/8 still leaves 10/10. With an equal `done`, the later total wins.
void RecordingEvents::progress(std::size_t done, std::size_t total) {
    std::lock_guard lock(m_mutex);
    // Workers report out of order; the run's final figure is the largest.
    if (done >= m_progress.first) {
        m_progress = {done, total};
    }
}

void RecordingEvents::savePathChanged(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_savePaths.push_back(text);
}

void RecordingEvents::summary(const RunSummary& summary) {
    std::lock_guard lock(m_mutex);
    m_summaries.push_back(summary);
}

// Returns a copy made under the lock, so a test can walk through it while a run is still adding
// phases. The other getters do the same.
std::vector<RunPhase> RecordingEvents::phases() const {
    std::lock_guard lock(m_mutex);
    return m_phases;
}

std::vector<std::string> RecordingEvents::captions() const {
    std::lock_guard lock(m_mutex);
    return m_captions;
}

std::vector<std::string> RecordingEvents::securityChecks() const {
    std::lock_guard lock(m_mutex);
    return m_securityChecks;
}

std::vector<RunSummary> RecordingEvents::summaries() const {
    std::lock_guard lock(m_mutex);
    return m_summaries;
}

std::pair<std::size_t, std::size_t> RecordingEvents::lastProgress() const {
    std::lock_guard lock(m_mutex);
    return m_progress;
}

std::vector<std::string> RecordingEvents::savePaths() const {
    std::lock_guard lock(m_mutex);
    return m_savePaths;
}

void ScriptedDialogs::showMessage(const UserMessage& message) {
    messages.push_back(message);
}

void ScriptedDialogs::openLoginWindow(const std::string& address) {
    loginWindows.push_back(address);
}

// An opening counts even when the wizard is then cancelled. Otherwise the preset page goes through
// confirmWizard, as a confirmed page would.
std::optional<WizardOptions> ScriptedDialogs::openWizard(const WizardOptions& last) {
    ++wizardOpenings;
    if (cancelWizard) {
        return std::nullopt;
    }
    auto outcome = confirmWizard(wizardPage, last);
    EXPECT_TRUE(std::holds_alternative<WizardOptions>(outcome));
    // EXPECT_TRUE records a failure but does not leave the function, so a refused page still needs
    // a return value here; std::get on it would throw.
    return std::holds_alternative<WizardOptions>(outcome) ? std::get<WizardOptions>(outcome) : last;
}

StopAnswer ScriptedDialogs::askStop(const UserMessage& question,
                                    StopQuestionWithdrawal& withdrawal) {
    stopQuestions.push_back(question);
    // Registered before stopAnswer() runs, since the question may be withdrawn while the answer is
    // still being worked out. The callback comes from the run's thread, which is why the counter
    // is atomic, and it captures `this`, so the dialogs must outlive the question.
    withdrawal.whenWithdrawn([this] { ++stopQuestionCloses; });
    const StopAnswer answer = stopAnswer();
    withdrawal.windowClosed();
    return answer;
}

// The suggestion is recorded for the test to check but does not influence the answer.
ExistingPackageAnswer ScriptedDialogs::askExistingPackage(const UserMessage& question,
                                                          ExistingPackageAnswer suggested) {
    existingPackageQuestions.push_back(question);
    existingPackageSuggestions.push_back(suggested);
    return existingPackageAnswer;
}

namespace {

// The length of the Log time stamp at the start of `line` ("2017年8月3日4时6分41秒", the
// time parts only as far as they are not zero), 0 when there is none.
std::size_t timeStampLength(std::string_view line) {
    static const std::array<std::string_view, 6> units{"年", "月", "日", "时", "分", "秒"};
    std::size_t at = 0;
    std::size_t stampEnd = 0;
    for (std::size_t unit = 0; unit < units.size(); ++unit) {
        std::size_t digits = at;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
            ++digits;
        }
        // At the end of the line substr gives an empty view, which matches no unit, so a line that
        // is cut off simply ends the loop. Digits without the expected unit are not consumed: a
        // message that starts with a number right after the stamp keeps it.
        if (digits == at || line.substr(digits, units[unit].size()) != units[unit]) {
            break;
        }
        at = digits + units[unit].size();
        // A stamp needs at least year, month and day. "2017年8月" gives 0, while "2017年8月3日" gives
        // 15, its length in UTF-8 bytes; hour, minute and second then extend it as long as they
        // follow in this order.
        if (unit >= 2) {
            stampEnd = at;
        }
    }
    return stampEnd;
}

}  // namespace

std::vector<std::string> logMessages(const MemoryRunLog& log) {
    std::vector<std::string> messages;
    for (std::string line : log.lines()) {
        EXPECT_TRUE(line.ends_with("\r\n")) << line;
        // The expectation above does not stop the loop, so the line may be shorter than two bytes;
        // the minimum keeps the subtraction from wrapping around.
        line.erase(line.size() - std::min<std::size_t>(2, line.size()));
        const std::size_t stamp = timeStampLength(line);
        EXPECT_GT(stamp, 0U) << line;
        messages.push_back(line.substr(stamp));
    }
    return messages;
}

// Compares whole messages, not parts of them. Each call goes through logMessages again, so a
// malformed line anywhere in the log fails the test as well.
std::size_t countMessages(const MemoryRunLog& log, const std::string& message) {
    std::size_t count = 0;
    for (const std::string& line : logMessages(log)) {
        if (line == message) {
            ++count;
        }
    }
    return count;
}

bool hasMessage(const MemoryRunLog& log, const std::string& message) {
    return countMessages(log, message) > 0;
}

// Splits at each CR LF without regard to quotes, so a row must not hold a line break inside a
// field. A file of three lines or fewer gives no rows.
std::vector<std::string> packageRows(const fs::path& file) {
    const std::string text = gbkToUtf8(fileBytes(file));
    std::vector<std::string> rows;
    std::size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (++line > 3) {
            rows.push_back(text.substr(start, end - start));
        }
        // With no final CR LF, `end` is the text's size and this steps past it, which ends the
        // loop. With one, `start` lands exactly on the size, so no empty row is added.
        start = end + 2;
    }
    return rows;
}

std::vector<std::string> csvFields(const std::string& row) {
    // Starts with one field, so an empty row gives one empty field and each separating comma adds
    // one more.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        // Must be tested before the single quote below, which would otherwise close the field. The
        // row "a""b,c",1 gives the two fields a"b,c and 1: the doubled quote becomes one, and the
        // comma inside the quotes stays text.
        if (c == '"' && quoted && i + 1 < row.size() && row[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::vector<std::vector<std::string>> alibabaRows(const fs::path& file) {
    const std::string bytes = fileBytes(file);
    std::vector<std::vector<std::string>> rows;
    // substr(2) below throws on anything shorter than two bytes. Those two bytes, the place of a
    // UTF-16 byte order mark, are dropped without being checked.
    if (bytes.size() < 2) {
        return rows;
    }
    // Three header lines ended by LF, then the rows, each ended by CR LF, then one zero
    // character.
    std::string text = utf16leToUtf8(bytes.substr(2));
    // Removed before splitting; left in, the zero would stand after the last LF as a line of its
    // own and come back as a row.
    if (text.ends_with('\0')) {
        text.pop_back();
    }
    const std::vector<std::string> lines = split(text, "\n");
    for (std::size_t i = 3; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        // Splitting at LF suits both kinds of line end, but leaves the CR on the data rows, where
        // it would stick to the last field.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        rows.push_back(split(line, "\t"));
    }
    return rows;
}

void serveFixture(FakeMarketplace& market, const std::string& id, const std::string& fixture) {
    FakeResponse response;
    response.body = readFixture("detail/" + fixture);
    market.serve("/offer/" + id + ".html", response);
}

// The links name the public offer host, while the pages come from the fake marketplace under the
// same path; SetUp points HostKey::Detail there.
std::vector<ItemRow> itemRows(const std::vector<std::string>& ids) {
    std::vector<ItemRow> rows;
    for (const std::string& id : ids) {
        rows.push_back({"宝贝" + id, "", "https://detail.1688.com/offer/" + id + ".html", id});
    }
    return rows;
}

// A set loses order and duplicates, so a test that cares about repeated rows must check the row
// count too.
std::set<std::string> listIds(const ItemList& list) {
    std::set<std::string> ids;
    for (const ItemRow& row : list.rows()) {
        ids.insert(row.id);
    }
    return ids;
}

std::vector<std::string> numberedIds(std::size_t count, std::size_t first) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count; ++i) {
        ids.push_back(std::to_string(first + i));
    }
    return ids;
}

void RunTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test programs running side by side out of each other's folders. The
    // removal below clears what an earlier process with the same id may have left.
    m_dir = fs::temp_directory_path() /
            ("quobix-run-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_package = m_dir / "out" / "pkg.csv";
    m_hosts.set(HostKey::Detail, m_market.origin());
    m_hosts.set(HostKey::Security, "sec.1688.com");
    m_hosts.set(HostKey::Login, m_market.origin());
    // Category search, property lists, the posting form and the SPU look-up: nothing is
    // served unless a test serves it.
    for (const HostKey key : {HostKey::CategorySearch, HostKey::Props, HostKey::Archive,
                              HostKey::Secondary, HostKey::Offer, HostKey::Spu}) {
        m_hosts.set(key, m_market.origin());
    }
    // The login window is its own test; the other runs start as after the first run.
    m_options.setLoginWindowOnce(true);
}

void RunTest::TearDown() {
    // Gates open first, because a served page may still be waiting in gate->wait() and hold up
    // whoever waits for its answer. The session goes next, and the folder last, since the
    // session's files lie in it.
    for (const auto& gate : m_gates) {
        gate->open();
    }
    m_session.reset();
    fs::remove_all(m_dir);
}

HarvestSession& RunTest::session() {
    // After a test resets m_session, the next call builds a new session over the same list,
    // options and log, with m_package chosen again. The resume tests use this to play a program
    // that went away and was started anew.
    if (!m_session) {
        m_session = std::make_unique<HarvestSession>(
            HarvestSessionSetup{m_list, m_options, m_wizard, m_log, m_events, m_dialogs, m_hosts,
                                m_dir / "desk", SecurityCheckPolicy::PauseAll, std::nullopt,
                                m_dir / "options", m_saveList, m_checkWaitSecond});
        m_session->choosePackageFile(utf8Of(m_package));
    }
    return *m_session;
}

void RunTest::serveOffers(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
        FakeResponse response;
        response.body = offerPage("宝贝" + id);
        m_market.serve("/offer/" + id + ".html", response);
    }
}

void RunTest::serveGated(const std::string& id, std::shared_ptr<Gate> gate, std::string body) {
    // Gate and body are captured by value because the handler runs on a later request, after this
    // function has returned.
    m_market.serve("/offer/" + id + ".html", [gate, body](const RecordedRequest&) {
        gate->wait();
        FakeResponse response;
        response.body = body;
        return response;
    });
}

void RunTest::serveStalled(const std::string& id) {
    FakeResponse response;
    response.body = offerPage("宝贝" + id);  // the answer promises all of it, sends a little
    response.stall = true;
    m_market.serve("/offer/" + id + ".html", response);
}

// By index, 0 to 5 are good, 6 has no title and 7 to 9 stall. A run therefore comes to rest at 7
// done with 6 successes, the state that the resume tests wait for.
std::vector<std::string> RunTest::serveTenWithOneUntitledAndThreeStalled() {
    std::vector<std::string> ids = numberedIds(10);
    serveOffers({ids.begin(), ids.begin() + 6});
    FakeResponse noTitle;
    noTitle.body = toGbk("<html>offer removed</html>");
    m_market.serve("/offer/" + ids[6] + ".html", noTitle);
    for (std::size_t i = 7; i < 10; ++i) {
        serveStalled(ids[i]);
    }
    m_list.append(itemRows(ids));
    return ids;
}

void RunTest::serveSweatshirtCategory() {
    std::filesystem::create_directories(m_dir / "options");
    // The seller's Category table names the offer's 1688 category.
    writeBytes(m_dir / "options" / "categories.txt", toGbk("1031918,卫衣\r\n"));
    // The search text is the offer's title followed by the word from the Category table:
    // "星河纯棉圆领卫衣" plus "卫衣". A change to the table's word has to be made here too. The category id
    // returned then selects the property list served below.
    serveCategorySearch(m_market, {{"星河纯棉圆领卫衣卫衣", kSweatshirtCategory}});
    servePrimary(m_market, kSweatshirtCategory,
                 propertyListJson({
                     itemProperty("品牌", "20000", {{"星河", "1001"}}),
                     saleProperty("颜色", "1627207", {{"红色", "28326"}}, true),
                     saleProperty("尺码", "20509", {{"M", "28315"}, {"XL", "28317"}}),
                     itemProperty("适用季节", "20603", {{"春季", "3232483"}}),
                 }));
}

std::shared_ptr<Gate> RunTest::newGate() {
    // The fixture keeps a share of each gate so that TearDown can open those a failed test left
    // shut.
    m_gates.push_back(std::make_shared<Gate>());
    return m_gates.back();
}

void RunTest::useAlibabaKindFromSettings() {
    SettingsFile settings(m_dir / "options.ini");
    ASSERT_TRUE(settings.write(kSectionSave, kKeyPackageKind, "4"));
    m_options.load(settings);
    // The login window is its own test, as in SetUp.
    m_options.setLoginWindowOnce(true);
}

// A failed ASSERT leaves only this helper, and the calling test goes on. A journal left from an
// unfinished run makes the start fail here, and a run that does not end fails after kHangGuard
// instead of blocking the tests.
void RunTest::runToEnd() {
    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));
}

}  // namespace quobix::test
