#pragma once
// The Item list on the collection tab: the list view with its four columns and the run's
// state of each row ("状态"), the count after "宝贝数：", the buttons "删除", "清空", "导入列表",
// "导出列表", the check box "只显示失败", and the context menu "列表菜单". Every rule (which
// rows a delete removes, the file format, the messages) is the core's; this panel turns
// clicks into core calls and shows what comes back.
//
// While a run goes the list is locked: the view stays readable (it scrolls, selects and
// searches) and every command that would change rows is disabled. "删除" (also the Delete
// key) and "清空" (after a question) can be undone with "撤销" (Ctrl+Z), several steps back,
// until an import replaces the rows or the next run starts.

#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "gui/url_opener.h"
#include "session/item_rows.h"

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;

namespace quobix {

class DialogProvider;
class FailedRowsFilter;
class ItemListModel;
class WrappingItemDelegate;

class ItemListPanel : public QWidget {
    Q_OBJECT
public:
    // `dataFolder` is where the spreadsheet view writes temp.xlsx.
    ItemListPanel(ItemList& list, DialogProvider& dialogs, std::filesystem::path dataFolder,
                  QWidget* parent = nullptr);

    QTreeView* view() const { return m_view; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* exportButton() const { return m_export; }
    QCheckBox* failedOnlyBox() const { return m_failedOnly; }
    // "列表菜单"; further entries go at its end.
    QMenu* contextMenu() const { return m_menu; }
    QAction* undoAction() const { return m_undoAction; }
    // The list's own model; the view shows it through the failed-rows filter.
    ItemListModel* model() const { return m_model; }
    FailedRowsFilter* filter() const { return m_filter; }

    // Opens addresses and files with the desktop's default programs; tests replace it.
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // The list commands. clear() asks first.
    void deleteSelected();
    void clear();
    void undo();
    void importList();
    void exportList();
    void openCurrentInBrowser();
    void openSpreadsheetView();
    void copyCurrentAddress();
    void copyCurrentName();

    // The current (focused) row when it is selected, as a row of the list; the open and copy
    // commands use it.
    std::optional<std::size_t> currentRow() const;

signals:
    // "预览" on the current row: what the next run would make of its offer.
    void previewRequested(std::size_t row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void fitColumns();
    // The state column's width fits the longest state of the rows (first to last, or all),
    // up to its share of the list's width.
    void measureStates(int first, int last);
    void measureAllStates();
    // Rows of one line while every state fits the state column, else of their own heights;
    // true when that changed (the rows are then to be laid out again).
    bool fitRowHeights();
    void refreshCount();
    void applyLock(bool locked);
    void copyCell(ItemColumn column);
    // Keeps what a command took out for "撤销".
    void rememberRemoval(ItemList::RemovedRows removed);
    void forgetRemovals();
    void refreshUndo();

    ItemList& m_list;
    DialogProvider& m_dialogs;
    std::filesystem::path m_dataFolder;
    ItemListModel* m_model;
    FailedRowsFilter* m_filter;
    QTreeView* m_view;
    QLabel* m_count;
    QPushButton* m_delete;
    QPushButton* m_clear;
    QPushButton* m_import;
    QPushButton* m_export;
    QCheckBox* m_failedOnly;
    WrappingItemDelegate* m_stateDelegate = nullptr;
    // The state column's width at the least, and the one its longest state takes.
    int m_narrowestState = 0;
    int m_widestState = 0;
    QMenu* m_menu = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_undoAction = nullptr;
    std::vector<ItemList::RemovedRows> m_removals;  // the newest last
    UrlOpener m_openUrl;
};

}  // namespace quobix
