#pragma once
// The Qt face of the core's Item list: a table model over its rows with the run's state of
// each row as a fifth column "状态", a filter that shows only the failed rows, and a mirror
// between the view's selection and the list's own selection (a run marks harvested rows by
// selecting them; the delete command works on the list's selection).
//
// The core notifies on whichever thread made the change; notifications from other threads
// are carried to the UI thread before the model looks at them. A row whose state changes is
// repainted alone; the model is reset only when rows go or are replaced.

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSortFilterProxyModel>

#include "session/item_rows.h"

namespace quobix {

class ItemListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The column after the list's own four: the row's state in the current or last run.
    static constexpr int kStateColumn = static_cast<int>(kItemColumnCount);
    // The row's ItemState as an int, in every column.
    static constexpr int kStateRole = Qt::UserRole + 1;

    explicit ItemListModel(ItemList& list, QObject* parent = nullptr);
    ~ItemListModel() override;

    ItemList& list() const { return m_list; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The view's selection model to keep in step with the list's selection. Its model is this
    // model or a proxy over it (the failed-rows filter): rows are mapped both ways.
    void mirrorSelection(QItemSelectionModel* selection);

    // The run is paused (true) or going on (false): rows at work say so.
    void setRunPaused(bool paused);

signals:
    // Rows were added or removed, or the lock changed: the count label and the buttons
    // follow.
    void rowsChanged();
    void lockChanged(bool locked);

private:
    void onChange(const ItemListChange& change);
    void onViewSelectionChanged();
    void showListSelection();
    void showRowSelection(std::size_t row);
    void applySelection(QItemSelection selection, QItemSelectionModel::SelectionFlags how);

    ItemList& m_list;
    int m_listenerId = 0;
    int m_rowCount = 0;
    QPointer<QItemSelectionModel> m_selection;
    bool m_syncing = false;
    bool m_runPaused = false;
};

// Over an ItemListModel: every row, or only the failed ones ("只显示失败"). Rows come and go
// as their states change.
class FailedRowsFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setFailedOnly(bool failedOnly);
    bool failedOnly() const { return m_failedOnly; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool m_failedOnly = false;
};

}  // namespace quobix
