#include "gui/collect_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "gui/item_list_panel.h"
#include "gui/run_log_view.h"
#include "session/session_state.h"

namespace quobix {

CollectPage::CollectPage(ItemList& list, DialogProvider& dialogs, std::filesystem::path dataFolder,
                         QWidget* parent)
    : QWidget(parent),
      m_savePath(new QLineEdit(
          QString::fromUtf8(kSavePathDefaultText.data(), qsizetype(kSavePathDefaultText.size())),
          this)),
      m_changePath(new QPushButton(QStringLiteral("更改"), this)),
      m_addressCaption(new QLabel(QStringLiteral("宝贝地址："), this)),
      m_address(new QLineEdit(QString::fromUtf8(kAddressStartPrompt), this)),
      m_add(new QPushButton(QStringLiteral("添加到列表"), this)),
      m_itemList(new ItemListPanel(list, dialogs, std::move(dataFolder), this)),
      m_start(new QPushButton(QStringLiteral("生成数据包"), this)),
      m_pause(new QPushButton(QStringLiteral("暂停"), this)),
      m_stop(new QPushButton(QStringLiteral("停止"), this)),
      m_logTabs(new QTabWidget(this)),
      m_runLog(new RunLogView(this)),
      m_progress(new QProgressBar(this)),
      m_progressText(new QLabel(this)) {
    setObjectName(QStringLiteral("采集"));
    // The names the run's control table uses.
    m_savePath->setObjectName(QStringLiteral("保存路径"));
    m_changePath->setObjectName(QStringLiteral("添加到列表2"));
    m_address->setObjectName(QStringLiteral("地址栏"));
    m_add->setObjectName(QStringLiteral("添加到列表"));
    m_start->setObjectName(QStringLiteral("开始"));
    m_pause->setObjectName(QStringLiteral("暂停按钮"));
    m_stop->setObjectName(QStringLiteral("停止按钮"));

    m_progress->setObjectName(QStringLiteral("进度"));
    m_progress->setFormat(QStringLiteral("%v/%m"));
    m_progress->setRange(0, 0);
    m_progress->hide();
    m_progressText->setObjectName(QStringLiteral("进度说明"));
    m_progressText->hide();

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("保存路径："), this));
    pathRow->addWidget(m_savePath, 1);
    pathRow->addWidget(m_changePath);

    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(m_addressCaption);
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(m_add);

    auto* runRow = new QHBoxLayout;
    runRow->addWidget(m_progress, 2);
    runRow->addWidget(m_progressText, 3);
    runRow->addWidget(m_start);
    runRow->addWidget(m_pause);
    runRow->addWidget(m_stop);

    m_logTabs->addTab(m_runLog, QStringLiteral("操作记录"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pathRow);
    layout->addLayout(addressRow);
    layout->addWidget(m_itemList, 3);
    layout->addLayout(runRow);
    layout->addWidget(m_logTabs, 2);

    applyRunPhase(RunPhase::Idle);
}

QWidget* CollectPage::runControl(RunControlId control) const {
    switch (control) {
        case RunControlId::Start:
            return m_start;
        case RunControlId::Pause:
            return m_pause;
        case RunControlId::Stop:
            return m_stop;
        case RunControlId::AddToList:
            return m_add;
        case RunControlId::ImportList:
            return m_itemList->importButton();
        case RunControlId::Change:
            return m_changePath;
        case RunControlId::ItemList:
            return m_itemList->view();
        case RunControlId::Delete:
            return m_itemList->deleteButton();
        case RunControlId::Clear:
            return m_itemList->clearButton();
    }
    // applyRunPhase uses the result unchecked, so a control added to the table needs a case above.
    return nullptr;
}

void CollectPage::applyRunPhase(RunPhase phase) {
    m_phase = phase;
    for (const RunControlState& state : kRunControlStates) {
        bool enabled = state.enabled(phase);
        // The flags only ever take a permission away; neither enables a control that the table
        // disables in this phase.
        if (state.control == RunControlId::AddToList && !m_addButtonTaken) {
            enabled = false;
        }
        if (m_collecting &&
            (state.control == RunControlId::AddToList || state.control == RunControlId::Start)) {
            enabled = false;
        }
        runControl(state.control)->setEnabled(enabled);
    }
}

void CollectPage::takeOverAddButton() {
    m_addButtonTaken = true;
    applyRunPhase(m_phase);
}

void CollectPage::setCollecting(bool collecting) {
    m_collecting = collecting;
    applyRunPhase(m_phase);
}

}  // namespace quobix
