#pragma once
// The Item list on the collection tab: the list view with its four columns, the count after
// "宝贝数：", the buttons "删除", "清空", "导入列表", "导出列表", and the context menu "列表菜单".
// Every rule (which rows a delete removes, the file format, the messages) is the core's;
// this panel turns clicks into core calls and shows what comes back.

#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "collect/item_list.h"

class QLabel;
class QMenu;
class QPushButton;
class QTreeView;

namespace quobix {

class DialogProvider;
class ItemListModel;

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
    QMenu* contextMenu() const { return m_menu; }
    ItemListModel* model() const { return m_model; }

    // Opens addresses and files with the desktop's default programs; tests replace it.
    using UrlOpener = std::function<bool(const QUrl&)>;
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // The list commands.
    void deleteSelected();
    void clear();
    void importList();
    void exportList();
    void openCurrentInBrowser();
    void openSpreadsheetView();
    void copyCurrentAddress();
    void copyCurrentName();

    // The current (focused) row when it is selected; the open and copy commands use it.
    std::optional<std::size_t> currentRow() const;

signals:
    // "预览" on the current row: what the next run would make of its offer.
    void previewRequested(std::size_t row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void fitColumns();
    void refreshCount();
    void applyLock(bool locked);
    void copyCell(ItemColumn column);

    ItemList& m_list;
    DialogProvider& m_dialogs;
    std::filesystem::path m_dataFolder;
    ItemListModel* m_model;
    QTreeView* m_view;
    QLabel* m_count;
    QPushButton* m_delete;
    QPushButton* m_clear;
    QPushButton* m_import;
    QPushButton* m_export;
    QMenu* m_menu = nullptr;
    QAction* m_deleteAction = nullptr;
    UrlOpener m_openUrl;
};

}  // namespace quobix
