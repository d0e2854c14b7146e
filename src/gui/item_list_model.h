#pragma once
// The Qt face of the core's Item list: a table model over its rows, and a mirror between the
// view's selection and the list's own selection (a run marks harvested rows by selecting
// them; the delete command works on the list's selection).
//
// The core notifies on whichever thread made the change; notifications from other threads
// are carried to the UI thread before the model looks at them.

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

#include "collect/item_list.h"

namespace quobix {

class ItemListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ItemListModel(ItemList& list, QObject* parent = nullptr);
    ~ItemListModel() override;

    ItemList& list() const { return m_list; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The view's selection model to keep in step with the list's selection.
    void mirrorSelection(QItemSelectionModel* selection);

signals:
    // Rows were added or removed, or the lock changed: the count label and the buttons
    // follow.
    void rowsChanged();
    void lockChanged(bool locked);

private:
    void onChange(const ItemListChange& change);
    void onViewSelectionChanged();
    void showListSelection();

    ItemList& m_list;
    int m_listenerId = 0;
    int m_rowCount = 0;
    QPointer<QItemSelectionModel> m_selection;
    bool m_syncing = false;
};

}  // namespace quobix
