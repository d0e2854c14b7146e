#pragma once
// A whole Harvest run against the fake marketplace: the Item list, options, wizard, Run log,
// a recording front end and scripted dialogs, and helpers to read the package back.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "collect/item_list.h"
#include "harvest/run/run_events.h"
#include "session/harvest_session.h"
#include "shell/options.h"
#include "shell/run_log.h"
#include "shell/wizard_options.h"
#include "support/fake_marketplace.h"
#include "support/files.h"
#include "support/offer_pages.h"
#include "support/waiting.h"

namespace quobix {

// The tests' way past the session's face to the run it holds.
class HarvestSessionProbe {
public:
    static HarvestRun& run(HarvestSession& session) { return *session.m_run; }
};

}  // namespace quobix

namespace quobix::test {

class RecordingEvents : public RunEvents {
public:
    void runPhaseChanged(RunPhase phase) override;
    void pauseCaptionChanged(std::string_view caption) override;
    void securityCheck(const std::string& loginAddress) override;
    void progress(std::size_t done, std::size_t total) override;
    void savePathChanged(const std::string& text) override;
    void summary(const RunSummary& summary) override;

    std::vector<RunPhase> phases() const;
    std::vector<std::string> captions() const;
    std::vector<std::string> securityChecks() const;
    std::vector<RunSummary> summaries() const;
    std::pair<std::size_t, std::size_t> lastProgress() const;
    std::vector<std::string> savePaths() const;

private:
    mutable std::mutex m_mutex;
    std::vector<RunPhase> m_phases;
    std::vector<std::string> m_captions;
    std::vector<std::string> m_securityChecks;
    std::vector<RunSummary> m_summaries;
    std::pair<std::size_t, std::size_t> m_progress{0, 0};
    std::vector<std::string> m_savePaths;
};

class ScriptedDialogs : public RunDialogs {
public:
    void showMessage(const UserMessage& message) override;
    void openLoginWindow(const std::string& address) override;
    std::optional<WizardOptions> openWizard(const WizardOptions& last) override;
    StopAnswer askStop(const UserMessage& question, StopQuestionWithdrawal& withdrawal) override;
    ExistingPackageAnswer askExistingPackage(const UserMessage& question,
                                             ExistingPackageAnswer suggested) override;

    std::vector<UserMessage> messages;
    std::vector<std::string> loginWindows;
    int wizardOpenings = 0;
    WizardPage wizardPage;      // what "确认" confirms
    bool cancelWizard = false;  // press "取消" instead
    std::vector<UserMessage> stopQuestions;
    std::function<StopAnswer()> stopAnswer = [] { return StopAnswer::Cancel; };
    std::vector<UserMessage> existingPackageQuestions;
    std::vector<ExistingPackageAnswer> existingPackageSuggestions;
    ExistingPackageAnswer existingPackageAnswer = ExistingPackageAnswer::Overwrite;
    // How often an open stop question was told to close itself (from the run's thread).
    std::atomic<int> stopQuestionCloses{0};
};

// The figures of a summary, for comparing them alone.
inline RunCounts counts(const RunSummary& summary) {
    return summary;
}

// The log messages without their time stamps and line ends.
std::vector<std::string> logMessages(const MemoryRunLog& log);
std::size_t countMessages(const MemoryRunLog& log, const std::string& message);
bool hasMessage(const MemoryRunLog& log, const std::string& message);

// The data rows of a Taobao package file (UTF-8, header lines dropped).
std::vector<std::string> packageRows(const std::filesystem::path& file);

// The fields of one Taobao row: commas outside quotes separate, "" inside quotes is a quote.
std::vector<std::string> csvFields(const std::string& row);
// The fields of every data row of a 商机助理 package file (UTF-16LE, TAB-separated, quoted
// fields as they stand).
std::vector<std::vector<std::string>> alibabaRows(const std::filesystem::path& file);
// Serves fixtures/detail/<fixture> as the offer page of `id`.
void serveFixture(FakeMarketplace& market, const std::string& id, const std::string& fixture);

// The ids of the list's rows.
std::set<std::string> listIds(const ItemList& list);

// Rows named "宝贝<id>" with the given ids.
std::vector<ItemRow> itemRows(const std::vector<std::string>& ids);
std::vector<std::string> numberedIds(std::size_t count, std::size_t first = 100001);

inline constexpr const char* kSweatshirtCategory = "50000671";

class RunTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The session, created on first use with the fixture's objects.
    HarvestSession& session();
    // The session's run, for what only the run knows (its progress, its waiting workers).
    HarvestRun& run() { return HarvestSessionProbe::run(session()); }

    // Serves a good page (title "宝贝<id>") for each id.
    void serveOffers(const std::vector<std::string>& ids);
    // Serves the offer through `gate`: the answer leaves only when the gate opens.
    void serveGated(const std::string& id, std::shared_ptr<Gate> gate, std::string body);
    void serveStalled(const std::string& id);
    std::shared_ptr<Gate> newGate();
    // Ten offers in the list: 1-6 good, 7 without a title, 8-10 stalled in their transfers
    // until the run ends. Their ids.
    std::vector<std::string> serveTenWithOneUntitledAndThreeStalled();
    // The seller's Category table and the Taobao services for the fixtures' "星河纯棉圆领卫衣"
    // offers: Taobao category kSweatshirtCategory, whose list has a brand (星河), colour (红色),
    // size (M, XL) and season property.
    void serveSweatshirtCategory();

    // The settings file says "4" (商机助理), and the options are loaded from it as at start.
    void useAlibabaKindFromSettings();

    // Starts a run over `ids` into `m_package` and waits for it to end.
    void runToEnd();

    std::filesystem::path m_dir;
    std::filesystem::path m_package;
    FakeMarketplace m_market;
    Hosts m_hosts;
    ItemList m_list;
    Options m_options;
    WizardOptions m_wizard;  // the choices the session begins with
    MemoryRunLog m_log;
    RecordingEvents m_events;
    ScriptedDialogs m_dialogs;
    std::vector<std::shared_ptr<Gate>> m_gates;
    // The session's setup, read when it is created.
    std::function<bool()> m_saveList;
    // One second of the check-wait option; tests that wait out checks shorten it.
    std::chrono::milliseconds m_checkWaitSecond{1000};
    std::unique_ptr<HarvestSession> m_session;
};

}  // namespace quobix::test
