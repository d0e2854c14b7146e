// What a Harvest run costs the desktop program: the main window, built as the program builds
// it, harvests N offers from the fake marketplace while the seller watches the collection
// tab, and the CPU time of the whole program over the run is reported (every thread of this
// process plus the browser's helper processes it started). scripts/measure_run_cost.sh runs
// it beside `quobix-cli harvest` over the same list and the same server.
//
//   bench_gui_run_cost serve OFFERS LATENCY_MS
//       serves OFFERS offer pages, the maker's news page and nothing else on 127.0.0.1, every
//       answer delayed by LATENCY_MS; prints the origin on a line, serves until stdin closes.
//   bench_gui_run_cost gui ORIGIN OFFERS web|plain
//       web: the start page shows the maker's news page (a browser view) before the run;
//       plain: no maker server, so no browser view is ever made. Prints one line:
//       "cpu_s=… program_s=… helpers_s=… ui_thread_s=… wall_s=… lines=…" (cpu_s: the program
//       and its helpers; ui_thread_s: the user-interface thread alone).
//
// Run it under a display (Xvfb) to see what drawing costs; under the offscreen platform the
// window draws into memory and no composition happens at all.

#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "collect/item_list.h"
#include "gui/browser_loader.h"
#include "gui/collect_page.h"
#include "gui/dialog_provider.h"
#include "gui/generation_wizard.h"
#include "gui/harvest_controller.h"
#include "gui/main_window.h"
#include "gui/summary_window.h"
#include "shell/options.h"
#include "shell/settings_file.h"
#include "support/fake_marketplace.h"
#include "web/curl_global.h"

namespace {

using namespace quobix;

constexpr int kIdBase = 500000;

std::string offerId(int index) {
    return std::to_string(kIdBase + index);
}

int serve(int offers, int latencyMs) {
    quobix::test::FakeMarketplace market;
    market.setLatency(std::chrono::milliseconds(latencyMs));
    quobix::test::FakeResponse page;
    page.body = quobix::test::readFixture("detail/taobao.html");
    for (int i = 0; i < offers; ++i) {
        market.serve("/offer/" + offerId(i) + ".html", page);
    }
    quobix::test::FakeResponse news;
    news.contentType = "text/html; charset=utf-8";
    news.body =
        "<html><body><h3>Quobix</h3><p>新版本说明与使用技巧。</p>"
        "<ul><li>批量复制</li><li>图片下载</li></ul></body></html>";
    market.serve("/qbx_ali/news.html", news);
    std::cout << market.origin() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// The fields of /proc/PID/stat after the command (the state is the first of them).
std::vector<std::string> statFields(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) {
        return fields;
    }
    std::istringstream words(text.substr(close + 2));
    for (std::string word; words >> word;) {
        fields.push_back(word);
    }
    return fields;
}

// In clock ticks: user and system time of a process (all its threads), and of its children
// that have ended and been waited for (a browser helper reaps its own renderers).
struct Ticks {
    long long own = 0;
    long long reaped = 0;
};

Ticks ticksOf(const std::vector<std::string>& fields) {
    // utime, stime, cutime, cstime are stat fields 14 to 17; fields[0] is field 3.
    if (fields.size() < 15) {
        return {};
    }
    return {std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str()),
            std::atoll(fields[13].c_str()) + std::atoll(fields[14].c_str())};
}

// The CPU ticks of this process and of every process below it, live or ended. A helper that
// ends during the run moves its ticks into its parent's waited-for figure, so the sum only
// grows.
struct TreeTicks {
    long long self = 0;  // this process's own threads
    long long all = 0;   // everything
};

TreeTicks treeTicks() {
    std::map<long long, std::vector<long long>> children;
    std::map<long long, Ticks> ticks;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const long long pid = name.toLongLong(&numeric);
        if (!numeric) {
            continue;
        }
        const std::vector<std::string> fields = statFields(name.toStdString());
        if (fields.size() < 15) {
            continue;
        }
        children[std::atoll(fields[1].c_str())].push_back(pid);
        ticks[pid] = ticksOf(fields);
    }
    const long long self = ::getpid();
    TreeTicks total;
    total.self = ticks[self].own;
    std::vector<long long> todo{self};
    while (!todo.empty()) {
        const long long pid = todo.back();
        todo.pop_back();
        total.all += ticks[pid].own + ticks[pid].reaped;
        for (const long long child : children[pid]) {
            todo.push_back(child);
        }
    }
    return total;
}

// CPU seconds of the calling thread: on the user-interface thread, what the window itself
// spends, apart from the workers' share, which the command line spends as well.
double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Answers what a run start asks: the generation wizard is confirmed as it stands.
class ConfirmingDialogs : public QtDialogProvider {
public:
    int execDialog(QDialog& dialog) override {
        if (auto* wizard = qobject_cast<GenerationWizard*>(&dialog)) {
            wizard->show();
            wizard->confirmButton()->click();
            return dialog.result();
        }
        return QtDialogProvider::execDialog(dialog);
    }
};

// Runs the event loop, as the program's own does (blocking while nothing happens), until
// `done` holds or `timeoutMs` has passed; `done` is looked at ten times a second.
void waitFor(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    check.start(100);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done()) {
        loop.exec();
    }
}

int gui(int argc, char** argv, const std::string& origin, int offers, bool webPage) {
    const quobix::web::CurlGlobal curl;
    // As the program does when it runs as root: the browser's sandbox refuses root.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QApplication app(argc, argv);
    addBrowserModuleFolder(QStringLiteral(QUOBIX_BROWSER_MODULE_DIR));
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir dir;
    const std::filesystem::path optionsDir = dir.filePath(QStringLiteral("options")).toStdString();
    std::filesystem::create_directories(optionsDir);
    SettingsFile settings(optionsDir / "options.ini");

    Hosts hosts;
    hosts.set(HostKey::Detail, origin);
    hosts.set(HostKey::Security, "sec.1688.com");
    for (const HostKey key : {HostKey::CategorySearch, HostKey::Props, HostKey::Archive,
                              HostKey::Secondary, HostKey::MakerData}) {
        hosts.set(key, origin);
    }
    if (webPage) {
        hosts.set(HostKey::MakerWeb, origin);
    }

    Options options;
    options.setLoginWindowOnce(true);
    ItemList list;
    std::vector<ItemRow> rows;
    for (int i = 0; i < offers; ++i) {
        rows.push_back({"offer" + offerId(i), "",
                        "https://detail.1688.com/offer/" + offerId(i) + ".html", offerId(i)});
    }
    list.append(rows);
    ConfirmingDialogs dialogs;

    MainWindow window({.options = options,
                       .itemList = list,
                       .settings = settings,
                       .dialogs = dialogs,
                       .hosts = hosts,
                       .optionsDir = optionsDir,
                       .trayAvailable = [] { return false; },
                       .desktop = dir.path().toStdString()});
    window.show();
    // The start page as the seller first sees it, with its news pane built and loaded.
    waitFor([&] { return window.newsPane() != nullptr; }, 10000);
    waitFor([] { return false; }, webPage ? 4000 : 500);

    // The seller goes to the collection tab and starts the run.
    window.tabs()->setCurrentIndex(static_cast<int>(MainWindow::Tab::Collect));
    waitFor([] { return false; }, 300);
    window.harvest().session().choosePackageFile(
        dir.filePath(QStringLiteral("run.csv")).toStdString());

    const TreeTicks before = treeTicks();
    const double uiBefore = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    window.collectPage()->startButton()->click();
    waitFor([&] { return window.harvest().summaryWindow() != nullptr; }, 30 * 60 * 1000);
    // What the run left to draw is part of its cost.
    waitFor([] { return false; }, 500);
    const double wallSeconds = static_cast<double>(wall.elapsed()) / 1000.0 - 0.5;
    const TreeTicks after = treeTicks();
    const double uiSeconds = threadCpuSeconds() - uiBefore;
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    const double all = static_cast<double>(after.all - before.all) / tick;
    const double self = static_cast<double>(after.self - before.self) / tick;
    auto* log = window.collectPage()->findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"));
    std::printf("cpu_s=%.2f program_s=%.2f helpers_s=%.2f ui_thread_s=%.2f wall_s=%.2f lines=%d\n",
                all, self, all - self, uiSeconds, wallSeconds,
                log != nullptr ? log->document()->blockCount() : -1);
    if (window.harvest().summaryWindow() == nullptr) {
        std::fprintf(stderr, "the run did not end\n");
        return 1;
    }
    window.harvest().summaryWindow()->close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    if (args.size() == 4 && args[1] == "serve") {
        return serve(std::atoi(args[2].c_str()), std::atoi(args[3].c_str()));
    }
    if (args.size() == 5 && args[1] == "gui" && (args[4] == "web" || args[4] == "plain")) {
        int qtArgc = 1;
        return gui(qtArgc, argv, args[2], std::atoi(args[3].c_str()), args[4] == "web");
    }
    std::fprintf(stderr,
                 "usage: %s serve OFFERS LATENCY_MS\n"
                 "       %s gui ORIGIN OFFERS web|plain\n",
                 argv[0], argv[0]);
    return 2;
}
