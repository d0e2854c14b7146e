#include "gui/item_list_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "base/path_text.h"
#include "gui/dialog_provider.h"
#include "gui/item_list_model.h"
#include "gui/wrapping_item_delegate.h"
#include "session/browser_pages.h"
#include "session/item_rows.h"

namespace quobix {
namespace {

const char* kMessageNotWebAddress = "宝贝地址不是http或https网址，不能在浏览器中打开！";
const char* kMessageNoSpreadsheetProgram = "没有找到能打开表格文件的程序，表格已保存在：\n";
const char* kMessageNoBrowser = "没有找到能打开网址的浏览器，请复制下面的地址到浏览器中打开：\n";
const char* kClearQuestionTitle = "提示";
// Followed by the row count and kClearQuestionEnd.
const char* kClearQuestionStart = "确定要清空列表中的 ";
const char* kClearQuestionEnd = " 个宝贝吗？\n清空后可以用“撤销”（Ctrl+Z）恢复。";
// The question of an import into a list that has rows: the row count, then kImportQuestionEnd.
const char* kImportQuestionStart = "宝贝列表中已有 ";
const char* kImportQuestionEnd =
    " 个宝贝。\n点<追加>把导入的宝贝加在它们后面，点<替换>用导入的宝贝替换它们，点<取消>不导入。"
    "\n导入后可以用“撤销”（Ctrl+Z）恢复原来的列表。";

// How many removals "撤销" can take back.
constexpr std::size_t kUndoLevels = 20;

// The state column is at least as wide as this text, so that it keeps its width while the
// states are short; it widens to the longest state up to three tenths of the list's width
// (room for "不完整：缺少价格、主图、类目" in the window's smallest width), and a longer state
// wraps onto more lines in a taller row: the seller reads every state whole.
const char* kStateColumnSample = "失败：详情页";
constexpr int kStateShareNumerator = 3;
constexpr int kStateShareDenominator = 10;

// The address column takes at most this share of the list's width; a longer address shows
// its beginning and its end (host and offer id), and the tool tip shows all of it.
constexpr int kAddressShareNumerator = 2;
constexpr int kAddressShareDenominator = 5;
// The address gives way before the name's width falls under this share of the list's (or
// under the names' own width, when they take less): the name is what the seller reads a row
// by, the address repeats the id.
constexpr int kNameShareDenominator = 3;
// The list is never narrower than this: room for the name, price, id, a short address and a
// state on two lines at the most, in the window's smallest width.
constexpr int kListMinimumWidth = 560;

int columnIndex(ItemColumn column) {
    return static_cast<int>(column);
}

// Cuts long text in the middle instead of at its end. The mode is set after the base class has
// filled the option, so nothing there can overwrite it, and it holds just for the column this
// delegate is given to.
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
      m_filter(new FailedRowsFilter(this)),
      m_view(new QTreeView(this)),
      m_count(new QLabel(this)),
      m_delete(new QPushButton(QStringLiteral("删除"), this)),
      m_clear(new QPushButton(QStringLiteral("清空"), this)),
      m_import(new QPushButton(QStringLiteral("导入列表"), this)),
      m_export(new QPushButton(QStringLiteral("导出列表"), this)),
      m_failedOnly(new QCheckBox(QStringLiteral("只显示失败"), this)),
      m_openUrl(openWithDesktop) {
    // The names the run's control table uses for these controls.
    m_view->setObjectName(QStringLiteral("超级列表框1"));
    m_delete->setObjectName(QStringLiteral("按钮6"));
    m_clear->setObjectName(QStringLiteral("按钮7"));
    m_import->setObjectName(QStringLiteral("添加到列表1"));
    m_export->setObjectName(QStringLiteral("导出列表"));
    m_count->setObjectName(QStringLiteral("宝贝数"));

    // Before the view hears of a changed state (through the filter), so that it measures the
    // row's height at the width the column takes for it.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (bottomRight.column() == ItemListModel::kStateColumn) {
                    measureStates(topLeft.row(), bottomRight.row());
                }
            });
    m_filter->setSourceModel(m_model);
    m_view->setModel(m_filter);
    m_view->setRootIsDecorated(false);
    // Rows of one line until a state takes more (fitRowHeights).
    m_view->setUniformRowHeights(true);
    m_view->setMinimumWidth(kListMinimumWidth);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The name takes the width the other columns leave; price, id and address are fitted to
    // their contents by fitColumns whenever the rows or the list's width change, never when a
    // row's state changes: a column that fits itself would measure every row on each of the
    // two state changes a harvested row goes through. The state column measures only the
    // rows whose state changed (measureStates).
    QHeaderView* header = m_view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(columnIndex(ItemColumn::Name), QHeaderView::Stretch);
    m_view->setItemDelegateForColumn(columnIndex(ItemColumn::Address),
                                     new MiddleElidingDelegate(m_view));
    m_stateDelegate = WrappingItemDelegate::wrapColumn(m_view, ItemListModel::kStateColumn);
    m_narrowestState =
        std::max(m_stateDelegate->oneLineWidth(QString::fromUtf8(kStateColumnSample)),
                 header->sectionSizeHint(ItemListModel::kStateColumn));
    m_widestState = m_narrowestState;
    m_view->setColumnWidth(ItemListModel::kStateColumn, m_widestState);
    // The seller may narrow the column by hand, and a resize of the list changes it: the
    // delegate lays the rows out again, at the heights this chooses.
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (column == ItemListModel::kStateColumn) {
            fitRowHeights();
        }
    });
    m_view->viewport()->installEventFilter(this);
    m_model->mirrorSelection(m_view->selectionModel());

    auto* caption = new QLabel(QString::fromUtf8(kItemCountCaption), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_delete);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_import);
    buttons->addWidget(m_export);
    buttons->addWidget(m_failedOnly);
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
    connect(m_failedOnly, &QCheckBox::toggled, m_filter, &FailedRowsFilter::setFailedOnly);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_view->viewport()->mapToGlobal(at)); });
    connect(m_model, &ItemListModel::rowsChanged, this, &ItemListPanel::refreshCount);
    connect(m_model, &ItemListModel::rowsChanged, this, &ItemListPanel::measureAllStates);
    connect(m_model, &ItemListModel::lockChanged, this, &ItemListPanel::applyLock);
    // A run's start sets every state back; its states grow longer as it goes.
    connect(m_model, &ItemListModel::lockChanged, this, &ItemListPanel::measureAllStates);

    refreshCount();
    applyLock(m_list.isLocked());
    measureAllStates();
}

// Delete and undo are kept as members because the lock and the stack of removals switch them
// later; the other entries stay as they are made.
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
    m_undoAction = m_menu->addAction(QStringLiteral("撤销"), this, &ItemListPanel::undo);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("预览"), this, [this] {
        // The signal carries a row of the list, already mapped back from the filter; without a
        // selected current row nothing is sent.
        if (const std::optional<std::size_t> row = currentRow()) {
            emit previewRequested(*row);
        }
    });
    // The keys work wherever the list has the focus.
    m_deleteAction->setShortcut(QKeySequence::Delete);
    m_undoAction->setShortcut(QKeySequence::Undo);
    for (QAction* action : {m_deleteAction, m_undoAction}) {
        // The default context would let the keys act anywhere in the window. Adding the actions to
        // the view as well ties them to its focus, with the menu closed too.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_view->addAction(action);
    }
    refreshUndo();
}

// Only looks on: the resize is passed along, so the view still handles it.
bool ItemListPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
    }
    return QWidget::eventFilter(watched, event);
}

void ItemListPanel::measureAllStates() {
    m_widestState = m_narrowestState;
    measureStates(0, m_model->rowCount() - 1);
    fitColumns();
}

void ItemListPanel::measureStates(int first, int last) {
    int widest = m_widestState;
    for (int row = first; row <= last; ++row) {
        const QString state = m_model->index(row, ItemListModel::kStateColumn).data().toString();
        widest = std::max(widest, m_stateDelegate->oneLineWidth(state));
    }
    if (widest != m_widestState) {
        m_widestState = widest;
        const int before = m_view->columnWidth(ItemListModel::kStateColumn);
        fitColumns();
        const bool heightsChanged = fitRowHeights();
        if (heightsChanged || m_view->columnWidth(ItemListModel::kStateColumn) != before) {
            // At once: rows measured at the narrower width would stay too tall, and a state
            // that does not fit one line would be cut, until the layout after a resize.
            m_view->doItemsLayout();
        }
    }
}

bool ItemListPanel::fitRowHeights() {
    // While every state fits one line the view measures no row: a run changes two states of
    // every item, and each change would measure its row's five cells.
    const bool oneLine = m_widestState <= m_view->columnWidth(ItemListModel::kStateColumn);
    if (oneLine == m_view->uniformRowHeights()) {
        return false;
    }
    m_view->setUniformRowHeights(oneLine);
    return true;
}

void ItemListPanel::fitColumns() {
    const QAbstractItemView* view = m_view;  // where the size hint is public
    const auto contentWidth = [&](int column) {
        return std::max(m_view->header()->sectionSizeHint(column), view->sizeHintForColumn(column));
    };
    const int width = m_view->viewport()->width();
    int taken = 0;
    for (const ItemColumn fitted : {ItemColumn::Price, ItemColumn::Id}) {
        const int fittedWidth = contentWidth(columnIndex(fitted));
        m_view->setColumnWidth(columnIndex(fitted), fittedWidth);
        taken += fittedWidth;
    }
    const int state =
        std::min(m_widestState,
                 std::max(m_narrowestState, width * kStateShareNumerator / kStateShareDenominator));
    m_view->setColumnWidth(ItemListModel::kStateColumn, state);
    taken += state;
    const int address = columnIndex(ItemColumn::Address);
    const int name =
        std::min(contentWidth(columnIndex(ItemColumn::Name)), width / kNameShareDenominator);
    const int limit =
        std::min(width * kAddressShareNumerator / kAddressShareDenominator, width - name - taken);
    m_view->setColumnWidth(address, std::max(m_view->header()->sectionSizeHint(address),
                                             std::min(contentWidth(address), limit)));
}

void ItemListPanel::refreshCount() {
    m_count->setText(QString::fromStdString(m_list.countText()));
}

// Runs once from the constructor and then on each lockChanged of the model. Export, copy and the
// open commands stay on, as they only read the list.
void ItemListPanel::applyLock(bool locked) {
    // During a run the rows must stay where the workers expect them: the view stays readable
    // (the list itself refuses changes), the commands that change rows are off.
    m_delete->setEnabled(!locked);
    m_clear->setEnabled(!locked);
    m_import->setEnabled(!locked);
    m_deleteAction->setEnabled(!locked);
    if (locked) {
        // A run starts: what it leaves behind is no longer the list the removals came from.
        forgetRemovals();
    }
    refreshUndo();
}

std::optional<std::size_t> ItemListPanel::currentRow() const {
    // The current index can remain on a row that is no longer selected, for instance after a
    // Ctrl+click; such a row does not count. The check uses the view's row number and the result
    // the list's: with failed rows 3 and 8 shown alone, view row 1 gives 8.
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || !m_view->selectionModel()->isRowSelected(current.row(), {})) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(m_filter->mapToSource(current).row());
}

void ItemListPanel::deleteSelected() {
    ItemList::RemovedRows removed;
    // Works on the list's selection, which the model keeps in step with the view's. When nothing
    // was removed nothing is remembered, so undo gains no empty step.
    if (m_list.deleteSelected(&removed) > 0) {
        rememberRemoval(std::move(removed));
    }
}

void ItemListPanel::clear() {
    const std::size_t count = m_list.rowCount();
    // Checked before the question, so the user is not asked about something that cannot be done.
    if (count == 0 || m_list.isLocked()) {
        return;
    }
    // With 12 rows the question begins "确定要清空列表中的 12 个宝贝吗？".
    const QString question = QString::fromUtf8(kClearQuestionStart) + QString::number(count) +
                             QString::fromUtf8(kClearQuestionEnd);
    if (m_dialogs.question(this, QString::fromUtf8(kClearQuestionTitle), question,
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    ItemList::RemovedRows removed;
    // The list has the last word here, as its state may have changed since the check before the
    // question.
    if (m_list.clear(&removed) && !removed.empty()) {
        rememberRemoval(std::move(removed));
    }
}

void ItemListPanel::undo() {
    // The newest removal is put back first and leaves the stack only once the list has accepted
    // it; a refused one stays for another try.
    if (m_removals.empty() || !m_list.putBack(m_removals.back())) {
        return;  // nothing to take back, or a run holds the list
    }
    m_removals.pop_back();
    refreshUndo();
}

void ItemListPanel::rememberRemoval(ItemList::RemovedRows removed) {
    // At 20 kept removals the oldest gives way, so the 21st pushes out the first. Testing for
    // equality is enough because the stack grows here alone, by one at a time.
    if (m_removals.size() == kUndoLevels) {
        m_removals.erase(m_removals.begin());
    }
    m_removals.push_back(std::move(removed));
    refreshUndo();
}

void ItemListPanel::forgetRemovals() {
    m_removals.clear();
    refreshUndo();
}

void ItemListPanel::refreshUndo() {
    // The one place that switches undo, so whatever changes the stack or the lock has to end up
    // here.
    m_undoAction->setEnabled(!m_removals.empty() && !m_list.isLocked());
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
    const Result<ItemListFileDone> exported =
        exportListFile(m_list, pathOfUtf8(file.toStdString()));
    showMessage(m_dialogs, this, exported ? exported->message : failureMessage(exported.failure()));
}

void ItemListPanel::importList() {
    ItemList::Import how = ItemList::Import::Replace;
    if (const std::size_t count = m_list.rowCount(); count > 0) {
        const QString question = QString::fromUtf8(kImportQuestionStart) + QString::number(count) +
                                 QString::fromUtf8(kImportQuestionEnd);
        switch (m_dialogs.choose(
            this, QString::fromUtf8(kClearQuestionTitle), question,
            {QStringLiteral("追加"), QStringLiteral("替换"), QStringLiteral("取消")},
            /*defaultButton=*/0)) {
            case 0:
                how = ItemList::Import::Append;
                break;
            case 1:
                break;
            default:
                return;
        }
    }
    const QString file = m_dialogs.openFileName(this, qtNameFilter(kItemListFileFilter),
                                                qtDefaultSuffix(kItemListFileExtension));
    if (file.isEmpty()) {
        return;
    }
    ItemList::RemovedRows undo;
    const Result<ItemListFileDone> imported =
        importListFile(m_list, pathOfUtf8(file.toStdString()), how, &undo);
    if (imported) {
        rememberRemoval(std::move(undo));
    }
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
    const QUrl url(QString::fromStdString(browsable));
    if (!m_openUrl(url)) {
        m_dialogs.information(this, QString::fromUtf8(kDefaultMessageTitle),
                              QString::fromUtf8(kMessageNoBrowser) + url.toString());
    }
}

void ItemListPanel::openSpreadsheetView() {
    const SpreadsheetResult result = writeListSpreadsheet(m_list.rows(), m_dataFolder);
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

// Takes the row from currentRow(), so the filter's mapping is applied before the list is asked for
// the cell.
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
