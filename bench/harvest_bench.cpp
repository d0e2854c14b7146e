// Harvest throughput: whole runs of N generated offers against the fake marketplace, every
// answer delayed by a set latency, as the marketplace's round trips delay a real run.
//
//   bench_harvest [--offers=N] [--latency-ms=L] [--picture-store-mb=M] [--cookie-flood=C]
//                 [Google Benchmark flags]
//
// The run keeps its pictures in a picture store of M megabytes (the default bound; 0: none),
// empty at the start of each run.
//
// Each benchmark runs three times and reports the mean, median and spread of the three; peak
// memory is the process's, so filter to one benchmark (--benchmark_filter) to read its own.
//
// HarvestRun reads plain offers (page, extraction, row). HarvestRunWithPictures is the whole
// pipeline of a pictured offer: 8 main pictures on the page (6 kept), 4 colour pictures and
// a description with 10 pictures, one of them an error page and one a background, stored
// with description pictures on.
//
// With --cookie-flood, HarvestRunCookieFlood reads plain offers whose every page sets C cookies
// never set before, from an empty jar, and saves the jar as a cookie file; HarvestRunAfterFlood
// is the next program start: it reads that file and runs the plain offers. jar_cookies is the
// jar's size after the run.
//
// SourceCheck is `quobix-cli watch` over N catalogued offers (the fixture's page each): one
// page request per offer, five workers, unpaced; its counter record_us_per_item is what
// recording one packaged item in the catalogue costs a harvest.
//
// The marketplace runs in a child process, so the process CPU time measured here is the
// run's own: five workers, requests, extraction, pictures, rows and the package file.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/process_memory.h"
#include "collect/item_list.h"
#include "session/harvest_session.h"
#include "session/offer_catalogue.h"
#include "session/source_check.h"
#include "shell/options.h"
#include "shell/run_log.h"
#include "shell/wizard_options.h"
#include "support/fake_marketplace.h"
#include "support/offer_pages.h"
#include "web/cookie_persistence.h"
#include "web/cookie_store.h"
#include "web/curl_global.h"

namespace {

namespace fs = std::filesystem;
using namespace quobix;

int g_offers = 200;
int g_latencyMs = 50;
int g_pictureStoreMegabytes = kDefaultPictureStoreMegabytes;
int g_cookieFlood = 0;
std::string g_origin;

constexpr int kPicturedOfferBase = 600000;
constexpr int kFloodingOfferBase = 700000;
// The run's workers, side by side.
constexpr double kWorkers = 5;

std::string offerId(int index, int base = 500000) {
    return std::to_string(base + index);
}

quobix::test::FakeResponse answer(std::string body) {
    quobix::test::FakeResponse response;
    response.body = std::move(body);
    return response;
}

// A picture as the marketplace's picture host serves it: with a validator, so that a run
// keeps it in its picture store (each run starts with an empty one).
quobix::test::FakeResponse picture(std::string body, const std::string& tag) {
    quobix::test::FakeResponse response = answer(std::move(body));
    response.contentType = "image/jpeg";
    response.headers.emplace_back("ETag", "\"" + tag + "\"");
    return response;
}

// The pictures every pictured offer shows (one set, served from one place, as a seller's
// offers share a picture server) and the description that embeds them.
std::string servePictures(quobix::test::FakeMarketplace& market) {
    const std::string origin = market.origin();
    for (int i = 1; i <= 8; ++i) {
        market.serve("/pic/main" + std::to_string(i) + ".jpg",
                     picture(quobix::test::fakeJpeg("main", 60'000), "main" + std::to_string(i)));
    }
    for (int i = 1; i <= 4; ++i) {
        market.serve(
            "/pic/colour" + std::to_string(i) + ".jpg",
            picture(quobix::test::fakeJpeg("colour", 20'000), "colour" + std::to_string(i)));
    }
    std::string html = "<p>";
    for (int i = 1; i <= 8; ++i) {
        const std::string path = "/d/" + std::to_string(i) + ".jpg";
        market.serve(path, picture(quobix::test::fakeJpeg("description", 80'000), path));
        html += "<img src=\"" + origin + path + "\">";
    }
    quobix::test::FakeResponse missing = answer("<html><h1>404 Not Found</h1></html>");
    missing.status = 404;
    market.serve("/d/missing.jpg", missing);
    market.serve("/d/background.jpg",
                 picture(quobix::test::fakeJpeg("background", 40'000), "background"));
    return html + "<img src=\"" + origin + "/d/missing.jpg\"></p><table background=\"" + origin +
           "/d/background.jpg\"><tr><td>x</td></tr></table>";
}

void servePicturedOffers(quobix::test::FakeMarketplace& market) {
    const std::string origin = market.origin();
    // servePictures registers the picture files as a side effect and returns the markup, which is
    // wrapped once in a script. Every offer points at this one address.
    market.serve("/desc/pictured.js",
                 answer(quobix::test::offerDetailsScript(servePictures(market))));
    for (int i = 0; i < g_offers; ++i) {
        quobix::test::PicturedOffer offer;
        offer.title = "宝贝" + offerId(i, kPicturedOfferBase);
        offer.descriptionAddress = origin + "/desc/pictured.js";
        for (int n = 1; n <= 8; ++n) {
            offer.mainPictures.push_back(origin + "/pic/main" + std::to_string(n) + ".jpg");
        }
        for (int n = 1; n <= 4; ++n) {
            offer.colourPictures.emplace_back(origin + "/pic/colour" + std::to_string(n) + ".jpg",
                                              "颜色" + std::to_string(n));
        }
        market.serve("/offer/" + offerId(i, kPicturedOfferBase) + ".html",
                     answer(quobix::test::picturedOfferPage(offer)));
    }
}

// Serves every offer from a child process until the parent closes `release`; returns the
// server's origin through `portPipe`.
void serveMarketplace(int portPipe, int release) {
    quobix::test::FakeMarketplace market;
    market.setLatency(std::chrono::milliseconds(g_latencyMs));
    const quobix::test::FakeResponse page = answer(quobix::test::readFixture("detail/taobao.html"));
    for (int i = 0; i < g_offers; ++i) {
        market.serve("/offer/" + offerId(i) + ".html", page);
    }
    servePicturedOffers(market);
    auto flooded = std::make_shared<std::atomic<long>>(0);
    for (int i = 0; i < g_offers; ++i) {
        market.serve("/offer/" + offerId(i, kFloodingOfferBase) + ".html",
                     [page, flooded](const quobix::test::RecordedRequest&) {
                         quobix::test::FakeResponse answer = page;
                         for (int n = 0; n < g_cookieFlood; ++n) {
                             answer.headers.emplace_back(
                                 "Set-Cookie",
                                 "flood" + std::to_string((*flooded)++) + "=1; Path=/");
                         }
                         return answer;
                     });
    }
    const std::string origin = market.origin();
    [[maybe_unused]] const ssize_t written = ::write(portPipe, origin.data(), origin.size());
    ::close(portPipe);
    char byte = 0;
    while (::read(release, &byte, 1) > 0) {
    }
}

class DiscardedRunLog : public RunLog {
protected:
    // The line still has to be built by the caller, so its cost stays in the measurement; only the
    // storing is left out.
    void appendLine(const std::string& line) override { benchmark::DoNotOptimize(line.data()); }
};

class NoDialogs : public RunDialogs {
public:
    void showMessage(const UserMessage&) override {}
    void openLoginWindow(const std::string&) override {}
    std::optional<WizardOptions> openWizard(const WizardOptions& last) override { return last; }
    StopAnswer askStop(const UserMessage&, StopQuestionWithdrawal&) override {
        return StopAnswer::Cancel;
    }
};

// Sums all threads of this process, the session's workers included. The marketplace child has a
// clock of its own and is not counted.
double processCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A high-water mark for the process's whole life: it never falls, so a later benchmark's figure
// includes the peak of those before it.
double peakResidentMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

enum class Jar { AsItIs, EmptyThenSaved, FromSavedFile };

fs::path savedCookieFile() {
    return fs::temp_directory_path() /
           ("quobix-bench-cookies-" + std::to_string(::getpid()) + ".txt");
}

void harvestRun(benchmark::State& state, int idBase, bool pictures, Jar jar) {
    const fs::path dir = fs::temp_directory_path() / ("quobix-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Hosts hosts;
    hosts.set(HostKey::Detail, g_origin);
    hosts.set(HostKey::Security, "sec.1688.com");
    for (const HostKey key :
         {HostKey::CategorySearch, HostKey::Props, HostKey::Archive, HostKey::Secondary}) {
        hosts.set(key, g_origin);
    }
    std::vector<ItemRow> rows;
    for (int i = 0; i < g_offers; ++i) {
        rows.push_back({"宝贝" + offerId(i, idBase), "", "", offerId(i, idBase)});
    }

    double cpuSeconds = 0;
    double wallSeconds = 0;
    std::size_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (jar != Jar::AsItIs) {
            web::CookieStore::system().clear();
        }
        if (jar == Jar::FromSavedFile) {
            web::loadTrimmedCookieFile(web::CookieStore::system(), savedCookieFile());
        }
        ItemList list;
        list.append(rows);
        Options options;
        options.setLoginWindowOnce(true);
        options.setDownloadDescriptionPictures(pictures);
        options.setPictureStoreMegabytes(g_pictureStoreMegabytes);
        DiscardedRunLog log;
        RunEvents events;
        NoDialogs dialogs;
        HarvestSession session(HarvestSessionSetup{list,
                                                   options,
                                                   WizardOptions{},
                                                   log,
                                                   events,
                                                   dialogs,
                                                   hosts,
                                                   dir,
                                                   SecurityCheckPolicy::FailItem,
                                                   PackageKind::Taobao,
                                                   dir / "options",
                                                   {}});
        session.choosePackageFile((dir / "bench.csv").string());
        state.ResumeTiming();

        const double cpuBefore = processCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        if (session.startRun() != StartResult::Started ||
            !session.waitUntilIdle(std::chrono::minutes(10))) {
            state.SkipWithError("the run did not start or did not end");
            break;
        }
        cpuSeconds += processCpuSeconds() - cpuBefore;
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();

        state.PauseTiming();
        const auto finishing = session.lastFinishing();
        if (!finishing || finishing->summary.successes != static_cast<std::size_t>(g_offers)) {
            state.SkipWithError("not every offer gave a row");
            break;
        }
        items += static_cast<std::size_t>(g_offers);
        if (jar == Jar::EmptyThenSaved) {
            web::saveCookieFile(web::CookieStore::system(), savedCookieFile());
        }
        fs::remove_all(dir);
        fs::create_directories(dir);
        state.ResumeTiming();
    }
    fs::remove_all(dir);

    state.SetItemsProcessed(static_cast<std::int64_t>(items));
    state.counters["offers"] = g_offers;
    state.counters["latency_ms"] = g_latencyMs;
    state.counters["cpu_us_per_item"] =
        items > 0 ? cpuSeconds * 1e6 / static_cast<double>(items) : 0;
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
    // The latencies one worker waits through per item: five workers side by side spend
    // 5 x wall time on the run's items.
    state.counters["round_trips_per_item"] =
        items > 0 && g_latencyMs > 0
            ? kWorkers * wallSeconds / (static_cast<double>(items) * g_latencyMs * 1e-3)
            : 0;
    state.counters["jar_cookies"] = static_cast<double>(web::CookieStore::system().size());
}

// The catalogue filled with a copy of every offer, as harvests would leave it, then checked.
void sourceCheck(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / ("quobix-bench-check-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    CatalogueHandle handle(dir, {});
    const std::string page = quobix::test::detailFixture("taobao.html");
    CopyRecorder recorder(handle.get(), (dir / "bench.csv").string(), PackageKind::Taobao, {});
    const auto wallBefore = std::chrono::steady_clock::now();
    for (int i = 0; i < g_offers; ++i) {
        recorder.record(offerId(i), page);
    }
    const double recordSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();

    SourceCheckSetup setup;
    setup.hosts.set(HostKey::Detail, g_origin);
    setup.hosts.set(HostKey::Security, "sec.1688.com");
    std::size_t checked = 0;
    for (auto _ : state) {
        SourceCheck check(handle);
        const SourceCheckOutcome outcome = check.run(setup);
        if (outcome.refusal || outcome.report.checked != static_cast<std::size_t>(g_offers)) {
            state.SkipWithError("not every offer was checked");
            break;
        }
        checked += outcome.report.checked;
    }
    fs::remove_all(dir);
    state.SetItemsProcessed(static_cast<std::int64_t>(checked));
    state.counters["offers"] = g_offers;
    state.counters["latency_ms"] = g_latencyMs;
    state.counters["record_us_per_item"] = recordSeconds * 1e6 / g_offers;
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}

// Takes --offers, --latency-ms and --picture-store-mb off the command line, leaving the rest to the
// library.
void readOwnFlags(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--offers=", 0) == 0) {
            g_offers = std::atoi(word.c_str() + 9);
        } else if (word.rfind("--latency-ms=", 0) == 0) {
            g_latencyMs = std::atoi(word.c_str() + 13);
        } else if (word.rfind("--picture-store-mb=", 0) == 0) {
            g_pictureStoreMegabytes = std::atoi(word.c_str() + 19);
        } else if (word.rfind("--cookie-flood=", 0) == 0) {
            g_cookieFlood = std::atoi(word.c_str() + 15);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
    // As the front ends do, before any thread.
    limitAllocatorArenas();
    readOwnFlags(argc, argv);
    if (g_offers < 1 || g_offers > 1000 || g_latencyMs < 0 || g_cookieFlood < 0) {
        std::fprintf(stderr,
                     "--offers takes 1 to 1000, --latency-ms and --cookie-flood 0 or more\n");
        return 2;
    }

    // Forked before any thread exists in this process.
    int portPipe[2];
    int release[2];
    if (::pipe(portPipe) != 0 || ::pipe(release) != 0) {
        std::perror("pipe");
        return 1;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        ::close(portPipe[0]);
        ::close(release[1]);
        serveMarketplace(portPipe[1], release[0]);
        std::_Exit(0);
    }
    ::close(portPipe[1]);
    ::close(release[0]);
    char buffer[128];
    std::size_t got = 0;
    while (true) {
        const ssize_t n = ::read(portPipe[0], buffer + got, sizeof buffer - 1 - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(portPipe[0]);
    g_origin.assign(buffer, got);
    if (g_origin.empty()) {
        std::fprintf(stderr, "the fake marketplace did not start\n");
        return 1;
    }

    // In the parent only, after the fork, and before any thread that makes requests.
    const quobix::web::CurlGlobal curl;
    benchmark::RegisterBenchmark("HarvestRun", harvestRun, 500000, false, Jar::AsItIs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("HarvestRunWithPictures", harvestRun, kPicturedOfferBase, true,
                                 Jar::AsItIs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    if (g_cookieFlood > 0) {
        benchmark::RegisterBenchmark("HarvestRunCookieFlood", harvestRun, kFloodingOfferBase, false,
                                     Jar::EmptyThenSaved)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark("HarvestRunAfterFlood", harvestRun, 500000, false,
                                     Jar::FromSavedFile)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("SourceCheck", sourceCheck)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    fs::remove(savedCookieFile());
    ::close(release[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return 0;
}
