#include "gui/item_list_model.h"

#include <QThread>
#include <algorithm>

namespace quobix {

ItemListModel::ItemListModel(ItemList& list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list), m_rowCount(static_cast<int>(list.rowCount())) {
    m_listenerId = m_list.addListener([this](const ItemListChange& change) {
        if (QThread::currentThread() == thread()) {
            onChange(change);
        } else {
            QMetaObject::invokeMethod(
                this, [this, change] { onChange(change); }, Qt::QueuedConnection);
        }
    });
}

ItemListModel::~ItemListModel() {
    m_list.removeListener(m_listenerId);
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int ItemListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kItemColumnCount);
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const auto column = static_cast<ItemColumn>(index.column());
    return QString::fromStdString(m_list.cell(static_cast<std::size_t>(index.row()), column));
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(kItemColumnCount)) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromUtf8(kItemColumnHeaders[static_cast<std::size_t>(section)]);
}

void ItemListModel::mirrorSelection(QItemSelectionModel* selection) {
    if (m_selection) {
        disconnect(m_selection, nullptr, this, nullptr);
    }
    m_selection = selection;
    if (!m_selection) {
        return;
    }
    connect(m_selection, &QItemSelectionModel::selectionChanged, this,
            &ItemListModel::onViewSelectionChanged);
    showListSelection();
}

void ItemListModel::onChange(const ItemListChange& change) {
    switch (change.kind) {
        case ItemListChange::Kind::Appended: {
            const int listCount = static_cast<int>(m_list.rowCount());
            // Queued notifications may lag behind the list; whatever the list holds now is
            // what the view must show.
            if (static_cast<int>(change.first) == m_rowCount && listCount > m_rowCount) {
                beginInsertRows({}, m_rowCount, listCount - 1);
                m_rowCount = listCount;
                endInsertRows();
            } else if (listCount != m_rowCount) {
                beginResetModel();
                m_rowCount = listCount;
                endResetModel();
                showListSelection();
            }
            emit rowsChanged();
            break;
        }
        case ItemListChange::Kind::Reset:
            beginResetModel();
            m_rowCount = static_cast<int>(m_list.rowCount());
            endResetModel();
            showListSelection();
            emit rowsChanged();
            break;
        case ItemListChange::Kind::SelectionChanged:
            if (!m_syncing) {
                showListSelection();
            }
            break;
        case ItemListChange::Kind::LockChanged:
            emit lockChanged(m_list.isLocked());
            break;
    }
}

void ItemListModel::onViewSelectionChanged() {
    if (m_syncing || !m_selection) {
        return;
    }
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : m_selection->selectedRows()) {
        rows.push_back(static_cast<std::size_t>(index.row()));
    }
    std::sort(rows.begin(), rows.end());
    m_syncing = true;
    m_list.setSelection(rows);
    m_syncing = false;
}

void ItemListModel::showListSelection() {
    if (!m_selection) {
        return;
    }
    QItemSelection wanted;
    for (const std::size_t row : m_list.selectedRows()) {
        if (static_cast<int>(row) < m_rowCount) {
            wanted.select(index(static_cast<int>(row), 0),
                          index(static_cast<int>(row), columnCount() - 1));
        }
    }
    m_syncing = true;
    m_selection->select(wanted, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

}  // namespace quobix
