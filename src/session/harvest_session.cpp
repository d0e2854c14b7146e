#include "session/harvest_session.h"

#include <system_error>
#include <utility>

#include "collect/item_list.h"
#include "harvest/category_catalog.h"
#include "harvest/link_handling.h"
#include "package/package_row.h"
#include "shell/options.h"
#include "shell/run_log.h"
#include "shell/wizard_options.h"

namespace quobix {
namespace {

// The folder could not be made: the run goes on (a package path elsewhere may still work),
// but the Run log says why pictures or the package may go missing.
void createFolder(const std::filesystem::path& folder, RunLog& log) {
    if (folder.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        log.log(" 无法创建文件夹 " + folder.string() + "：" + error.message());
    }
}

}  // namespace

HarvestSession::HarvestSession(HarvestSessionSetup setup)
    : m_setup(std::move(setup)),
      m_pipeline(standardPipeline()),
      m_run(std::make_unique<HarvestRun>(m_setup.log, m_setup.events, m_state.loginAddress())) {}

HarvestSession::~HarvestSession() = default;

void HarvestSession::choosePackageFile(const std::string& chosenFile) {
    std::string path = chosenFile;
    if (path.find('.') == std::string::npos) {
        path += kPackageFileExtension;
    }
    m_state.setSavePath(path);
    PackageTexts texts = quobix::derivePackageTexts(path);
    if (texts.pictureFolderName.empty()) {
        m_setup.dialogs.showMessage({kMessageCheckFileName, kMessageHintTitle});
        path.clear();
        m_state.setSavePath(path);
    }
    m_state.setPackageTexts(std::move(texts));
    m_setup.events.savePathChanged(path);
}

void HarvestSession::derivePackageTexts() {
    m_state.setPackageTexts(quobix::derivePackageTexts(m_state.savePath()));
}

StartResult HarvestSession::startRun() {
    if (m_run->running()) {
        return StartResult::AlreadyRunning;
    }
    ItemList& list = m_setup.list;
    if (list.empty()) {
        m_setup.dialogs.showMessage({kMessageEmptyList, kMessageHintTitle});
        return StartResult::EmptyList;
    }

    // An empty box (a refused "更改") is treated like the default text: writing the package
    // to no file at all would lose the run.
    if (m_state.savePathIsDefault()) {
        createFolder(m_setup.desktop / std::string(kPackageFolderName), m_setup.log);
        const std::string path =
            defaultPackagePath(m_setup.desktop, m_setup.options.snapshot().packageKindSelection,
                               std::chrono::system_clock::now());
        m_state.setSavePath(path);
        m_setup.events.savePathChanged(path);
    }
    // Derived again at every start, so a path typed into the box by hand gets its own
    // picture folder too.
    derivePackageTexts();

    if (!m_setup.options.snapshot().loginWindowOnce) {
        m_setup.dialogs.showMessage({kMessageLoginFirst, kMessageLoginFirstTitle});
        m_setup.options.setLoginWindowOnce(true);
        m_state.loginAddress().resetToLoginPage(m_setup.hosts);
        m_setup.dialogs.openLoginWindow(m_state.loginAddress().current(m_setup.hosts));
    }

    if (list.rowCount() > kMaxRunItems) {
        m_setup.dialogs.showMessage({kMessageTooManyItems, kMessageHintTitle});
        return StartResult::TooManyItems;
    }

    list.removeRowsWithEmptyId();
    m_setup.log.log("  去除空ID宝贝【实际宝贝数量为" + std::to_string(list.rowCount()) +
                    "  个宝贝】");

    const PackageKind kind = m_setup.packageKind.value_or(m_setup.options.packageKind());
    if (kind == PackageKind::Taobao) {
        m_setup.dialogs.openWizard(m_setup.wizard);
        if (m_setup.wizard.takeCancelled()) {
            return StartResult::WizardCancelled;
        }
    }

    createFolder(m_state.packageTexts().pictureFolderPath(), m_setup.log);

    HarvestRunSetup runSetup;
    runSetup.inputs.kind = kind;
    runSetup.inputs.hosts = m_setup.hosts;
    runSetup.inputs.wizard = m_setup.wizard.options();
    runSetup.inputs.options = &m_setup.options;
    runSetup.inputs.pictureFolder = m_state.packageTexts().pictureFolderPath();
    runSetup.inputs.optionsDir = m_setup.optionsDir;
    if (kind == PackageKind::Taobao) {
        runSetup.inputs.categories = std::make_shared<CategoryCatalog>(
            PropertyListSources{m_setup.hosts, m_setup.optionsDir});
    }
    {
        std::lock_guard lock(m_mutex);
        runSetup.inputs.brandWords = m_brandWords;
        runSetup.pipeline = m_pipeline;
    }
    runSetup.securityCheck = m_setup.securityCheck;
    runSetup.buildRow = [](const ItemRecord& item, PackageKind rowKind) {
        return buildRow(item, rowKind);
    };
    runSetup.markDone = [&list](std::size_t row) { list.setSelected(row, true); };
    // The Hyperlink mode and the Replacement link count as they stand at the finishing; the
    // hidden links are this run's, as the wizard left them at its start.
    LinkHandling linkHandling = [&options = m_setup.options, &log = m_setup.log,
                                 hidden =
                                     runSetup.inputs.wizard.hiddenSourceLink](std::string body) {
        const OptionsSnapshot now = options.snapshot();
        return applyLinkHandling(std::move(body), {now.hyperlinkMode, now.replacementLink, hidden},
                                 [&log](std::string_view message) { log.log(message); });
    };
    runSetup.finish = [this, kind, linkHandling = std::move(linkHandling)](FinishRequest& request) {
        FinishingContext context{m_state,
                                 m_setup.list,
                                 m_setup.log,
                                 m_setup.events,
                                 kind,
                                 linkHandling,
                                 m_setup.writeEmptyPackage};
        FinishingResult result = finishPackage(request, context);
        std::lock_guard lock(m_mutex);
        m_lastFinishing = std::move(result);
    };
    runSetup.ended = [&list] { list.setLocked(false); };

    // The selection shows this run's progress from here on; what was selected before means
    // nothing to the run (it tracks the rows it harvested itself).
    list.setSelection({});
    // The rows are copied while the list is locked, so their indexes stay valid for the
    // whole run.
    list.setLocked(true);
    for (const ItemRow& row : list.rows()) {
        runSetup.items.push_back({row.id, row.name});
    }
    if (!m_run->start(std::move(runSetup))) {
        list.setLocked(false);
        return StartResult::AlreadyRunning;
    }
    return StartResult::Started;
}

void HarvestSession::togglePause() {
    m_run->togglePause();
}

std::string HarvestSession::pauseCaption() const {
    return m_run->pauseCaption();
}

StopAnswer HarvestSession::stopClicked() {
    if (!m_run->running()) {
        return StopAnswer::Cancel;
    }
    // The workers go on while the question is open.
    const StopAnswer answer = m_setup.dialogs.askStop({kStopQuestionText, kStopQuestionTitle});
    if (answer == StopAnswer::Yes) {
        stop(StopMode::Package);
    } else if (answer == StopAnswer::No) {
        stop(StopMode::Discard);
    }
    return answer;
}

bool HarvestSession::stop(StopMode mode) {
    return m_run->stop(mode);
}

bool HarvestSession::running() const {
    return m_run->running();
}

bool HarvestSession::waitUntilIdle(std::chrono::milliseconds timeout) {
    return m_run->waitUntilIdle(timeout);
}

void HarvestSession::setBrandWords(std::vector<std::string> words) {
    std::lock_guard lock(m_mutex);
    m_brandWords = std::move(words);
}

void HarvestSession::setPipeline(ItemPipeline pipeline) {
    std::lock_guard lock(m_mutex);
    m_pipeline = std::move(pipeline);
}

std::optional<FinishingResult> HarvestSession::lastFinishing() const {
    std::lock_guard lock(m_mutex);
    return m_lastFinishing;
}

}  // namespace quobix
