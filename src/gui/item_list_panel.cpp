#include "gui/item_list_panel.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "collect/item_list_file.h"
#include "collect/spreadsheet_view.h"
#include "gui/dialog_provider.h"
#include "gui/item_list_model.h"
#include "web/browser_address.h"

namespace quobix {
namespace {

const char* kMessageNotWebAddress = "宝贝地址不是http或https网址，不能在浏览器中打开！";
const char* kMessageNoSpreadsheetProgram = "没有找到能打开表格文件的程序，表格已保存在：\n";

// The address column takes at most this share of the list's width; a longer address shows
// its beginning and its end (host and offer id), and the tool tip shows all of it.
constexpr int kAddressShareNumerator = 2;
constexpr int kAddressShareDenominator = 5;

std::filesystem::path toPath(const QString& file) {
    return std::filesystem::path(file.toStdU32String());
}

int columnIndex(ItemColumn column) {
    return static_cast<int>(column);
}

class MiddleElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

}  // namespace

ItemListPanel::ItemListPanel(ItemList& list, DialogProvider& dialogs,
                             std::filesystem::path dataFolder, QWidget* parent)
    : QWidget(parent),
      m_list(list),
      m_dialogs(dialogs),
      m_dataFolder(std::move(dataFolder)),
      m_model(new ItemListModel(list, this)),
      m_view(new QTreeView(this)),
      m_count(new QLabel(this)),
      m_delete(new QPushButton(QStringLiteral("删除"), this)),
      m_clear(new QPushButton(QStringLiteral("清空"), this)),
      m_import(new QPushButton(QStringLiteral("导入列表"), this)),
      m_export(new QPushButton(QStringLiteral("导出列表"), this)),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    // The names the run's control table uses for these controls.
    m_view->setObjectName(QStringLiteral("超级列表框1"));
    m_delete->setObjectName(QStringLiteral("按钮6"));
    m_clear->setObjectName(QStringLiteral("按钮7"));
    m_import->setObjectName(QStringLiteral("添加到列表1"));
    m_export->setObjectName(QStringLiteral("导出列表"));
    m_count->setObjectName(QStringLiteral("宝贝数"));

    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The name takes the width the other columns leave, price and id fit their contents, and
    // the address is fitted by fitColumns whenever the rows or the list's width change.
    QHeaderView* header = m_view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(columnIndex(ItemColumn::Name), QHeaderView::Stretch);
    header->setSectionResizeMode(columnIndex(ItemColumn::Price), QHeaderView::ResizeToContents);
    header->setSectionResizeMode(columnIndex(ItemColumn::Id), QHeaderView::ResizeToContents);
    m_view->setItemDelegateForColumn(columnIndex(ItemColumn::Address),
                                     new MiddleElidingDelegate(m_view));
    m_view->viewport()->installEventFilter(this);
    m_model->mirrorSelection(m_view->selectionModel());

    auto* caption = new QLabel(QString::fromUtf8(kItemCountCaption), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_delete);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_import);
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    auto* count = new QHBoxLayout;
    count->setSpacing(0);
    count->addWidget(caption);
    count->addWidget(m_count);
    count->addStretch(1);
    buttons->addLayout(count);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    buildMenu();

    connect(m_delete, &QPushButton::clicked, this, &ItemListPanel::deleteSelected);
    connect(m_clear, &QPushButton::clicked, this, &ItemListPanel::clear);
    connect(m_import, &QPushButton::clicked, this, &ItemListPanel::importList);
    connect(m_export, &QPushButton::clicked, this, &ItemListPanel::exportList);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_view->viewport()->mapToGlobal(at)); });
    connect(m_model, &ItemListModel::rowsChanged, this, &ItemListPanel::refreshCount);
    connect(m_model, &ItemListModel::rowsChanged, this, &ItemListPanel::fitColumns);
    connect(m_model, &ItemListModel::lockChanged, this, &ItemListPanel::applyLock);

    refreshCount();
    applyLock(m_list.isLocked());
}

void ItemListPanel::buildMenu() {
    m_menu = new QMenu(QStringLiteral("列表菜单"), this);
    m_menu->setObjectName(QStringLiteral("列表菜单"));
    m_menu->addAction(QStringLiteral("导出宝贝列表"), this, &ItemListPanel::exportList);
    m_menu->addAction(QStringLiteral("用IE打开宝贝链接"), this,
                      &ItemListPanel::openCurrentInBrowser);
    m_menu->addAction(QStringLiteral("用EXCEL打开宝贝列表"), this,
                      &ItemListPanel::openSpreadsheetView);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("复制宝贝地址"), this, &ItemListPanel::copyCurrentAddress);
    m_menu->addAction(QStringLiteral("复制宝贝名称"), this, &ItemListPanel::copyCurrentName);
    m_deleteAction =
        m_menu->addAction(QStringLiteral("删除选中宝贝"), this, &ItemListPanel::deleteSelected);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("预览"), this, [this] {
        if (const std::optional<std::size_t> row = currentRow()) {
            emit previewRequested(*row);
        }
    });
}

bool ItemListPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
    }
    return QWidget::eventFilter(watched, event);
}

void ItemListPanel::fitColumns() {
    const int column = columnIndex(ItemColumn::Address);
    const QAbstractItemView* view = m_view;  // where the size hint is public
    const int wanted =
        std::max(m_view->header()->sectionSizeHint(column), view->sizeHintForColumn(column));
    const int limit =
        m_view->viewport()->width() * kAddressShareNumerator / kAddressShareDenominator;
    m_view->setColumnWidth(column, std::min(wanted, limit));
}

void ItemListPanel::refreshCount() {
    m_count->setText(QString::fromStdString(m_list.countText()));
}

void ItemListPanel::applyLock(bool locked) {
    // During a run the rows must stay where the workers expect them.
    m_view->setEnabled(!locked);
    m_delete->setEnabled(!locked);
    m_clear->setEnabled(!locked);
    m_import->setEnabled(!locked);
    m_deleteAction->setEnabled(!locked);
}

std::optional<std::size_t> ItemListPanel::currentRow() const {
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || !m_view->selectionModel()->isRowSelected(current.row(), {})) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(current.row());
}

void ItemListPanel::deleteSelected() {
    m_list.deleteSelected();
}

void ItemListPanel::clear() {
    m_list.clear();
}

void ItemListPanel::exportList() {
    if (m_list.empty()) {
        return;
    }
    const QString file = m_dialogs.saveFileName(this, qtNameFilter(kItemListFileFilter),
                                                qtDefaultSuffix(kItemListFileExtension));
    if (file.isEmpty()) {
        return;
    }
    const Result<ItemListFileDone> exported = exportItemList(m_list, toPath(file));
    showMessage(m_dialogs, this, exported ? exported->message : failureMessage(exported.failure()));
}

void ItemListPanel::importList() {
    const QString file = m_dialogs.openFileName(this, qtNameFilter(kItemListFileFilter),
                                                qtDefaultSuffix(kItemListFileExtension));
    if (file.isEmpty()) {
        return;
    }
    const Result<ItemListFileDone> imported = importItemList(m_list, toPath(file));
    showMessage(m_dialogs, this, imported ? imported->message : failureMessage(imported.failure()));
}

void ItemListPanel::openCurrentInBrowser() {
    const QString address = QString::fromStdString(m_list.cell(currentRow(), ItemColumn::Address));
    if (address.trimmed().isEmpty()) {
        return;  // no current row: there is nothing to open
    }
    const std::string browsable = web::browserAddress(address.toStdString());
    if (browsable.empty()) {
        m_dialogs.information(this, QString::fromUtf8(kDefaultMessageTitle),
                              QString::fromUtf8(kMessageNotWebAddress));
        return;
    }
    m_openUrl(QUrl(QString::fromStdString(browsable)));
}

void ItemListPanel::openSpreadsheetView() {
    const SpreadsheetResult result = writeSpreadsheetView(m_list.rows(), m_dataFolder);
    if (!result.ok) {
        showMessage(m_dialogs, this, result.message);
        return;
    }
    const QString file = QString::fromStdU32String(result.file.u32string());
    if (!m_openUrl(QUrl::fromLocalFile(file))) {
        m_dialogs.information(this, QString::fromUtf8(kDefaultMessageTitle),
                              QString::fromUtf8(kMessageNoSpreadsheetProgram) + file);
    }
}

void ItemListPanel::copyCell(ItemColumn column) {
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(m_list.cell(currentRow(), column)));
}

void ItemListPanel::copyCurrentAddress() {
    copyCell(ItemColumn::Address);
}

void ItemListPanel::copyCurrentName() {
    copyCell(ItemColumn::Name);
}

}  // namespace quobix
