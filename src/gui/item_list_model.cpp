#include "gui/item_list_model.h"

#include <QAbstractProxyModel>
#include <QBrush>
#include <QColor>
#include <QThread>
#include <algorithm>

#include "session/item_state_text.h"
#include "session/shown_item_name.h"

namespace quobix {
namespace {

const char* const kStateHeader = "状态";
// Failed rows stand out in this colour.
const QColor kFailedColour(0xc0, 0x10, 0x10);

// The view's selection may be over a proxy of the model.
const QAbstractProxyModel* proxyOf(const QItemSelectionModel* selection) {
    // Null when the selection is over the model itself, in which case the callers use the indexes
    // unmapped.
    return qobject_cast<const QAbstractProxyModel*>(selection->model());
}

}  // namespace

ItemListModel::ItemListModel(ItemList& list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list), m_rowCount(static_cast<int>(list.rowCount())) {
    // The queued call takes its own copy of the change, since the reference is good only during
    // the notification. With the model as context object, Qt drops calls still queued when the
    // model is destroyed.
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
    // The listener holds a bare pointer to this model, so it must be gone before the model is.
    m_list.removeListener(m_listenerId);
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    // Answers from m_rowCount and not from the list: Qt requires the count to change only between
    // a begin and an end call, while a worker may already have added rows. A valid parent is a
    // cell, and cells have no children.
    return parent.isValid() ? 0 : m_rowCount;
}

int ItemListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kStateColumn + 1;
}

void ItemListModel::setRunPaused(bool paused) {
    if (paused == m_runPaused) {
        return;
    }
    m_runPaused = paused;
    if (m_rowCount > 0) {
        emit dataChanged(index(0, kStateColumn), index(m_rowCount - 1, kStateColumn),
                         {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            if (index.column() == kStateColumn) {
                return QString::fromStdString(itemStateText(m_list.state(row), m_runPaused));
            }
            if (index.column() == static_cast<int>(ItemColumn::Name)) {
                return QString::fromStdString(shownItemName(m_list.cell(row, ItemColumn::Name)));
            }
            return QString::fromStdString(
                m_list.cell(row, static_cast<ItemColumn>(index.column())));
        case Qt::ForegroundRole:
            if (m_list.state(row).state == ItemState::Failed) {
                return QBrush(kFailedColour);
            }
            return {};
        case kStateRole:
            return static_cast<int>(m_list.state(row).state);
        default:
            return {};
    }
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section > kStateColumn) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section == kStateColumn) {
        return QString::fromUtf8(kStateHeader);
    }
    return QString::fromUtf8(kItemColumnHeaders[static_cast<std::size_t>(section)]);
}

void ItemListModel::mirrorSelection(QItemSelectionModel* selection) {
    // Without this the former selection model would go on writing its selection into the list.
    if (m_selection) {
        disconnect(m_selection, nullptr, this, nullptr);
    }
    m_selection = selection;
    if (!m_selection) {
        return;
    }
    connect(m_selection, &QItemSelectionModel::selectionChanged, this,
            &ItemListModel::onViewSelectionChanged);
    // At the start the list's selection wins: the view takes it over.
    showListSelection();
}

void ItemListModel::onChange(const ItemListChange& change) {
    switch (change.kind) {
        case ItemListChange::Kind::Appended: {
            // Example: the view has 10 rows and two appends of 5 are queued, with first 10 and 15,
            // so the list already holds 20. The first notice inserts rows 10 to 19 and sets
            // m_rowCount to 20; the second finds the counts equal and inserts nothing.
            const int listCount = static_cast<int>(m_list.rowCount());
            // Queued notifications may lag behind the list; whatever the list holds now is
            // what the view must show.
            if (static_cast<int>(change.first) == m_rowCount && listCount > m_rowCount) {
                beginInsertRows({}, m_rowCount, listCount - 1);
                m_rowCount = listCount;
                endInsertRows();
            } else if (listCount != m_rowCount) {
                // The change does not join on to the rows the view has, so all are read anew. A
                // reset empties the view's selection, which is why it is shown again afterwards.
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
            // A run marks every row it harvests; the view shows its own selection meanwhile
            // (the seller reads rows during a run) and the marks once the run lets the list
            // go: each mark would add a range the view walks on every repaint.
            if (!m_syncing && !m_list.isLocked()) {
                showRowSelection(change.first);
            }
            break;
        case ItemListChange::Kind::StateChanged: {
            // Only rows the view has; a reset that follows shows the rest.
            const int first = static_cast<int>(change.first);
            // Example: first 8 and count 5 with 10 rows in the view give min(13, 10) - 1 = 9, so
            // rows 8 and 9 are repainted. With first 10 the range is empty and nothing is emitted.
            const int last =
                std::min(static_cast<int>(change.first + change.count), m_rowCount) - 1;
            if (first <= last) {
                emit dataChanged(index(first, 0), index(last, kStateColumn));
            }
            break;
        }
        case ItemListChange::Kind::LockChanged:
            if (!m_list.isLocked()) {
                showListSelection();
            }
            emit lockChanged(m_list.isLocked());
            break;
    }
}

void ItemListModel::onViewSelectionChanged() {
    if (m_syncing || !m_selection) {
        return;
    }
    // The selected rows are numbered as the view shows them; under the filter, view row 0 may be
    // row 7 of the list.
    const QAbstractProxyModel* proxy = proxyOf(m_selection);
    std::vector<std::size_t> rows;
    for (const QModelIndex& shown : m_selection->selectedRows()) {
        const QModelIndex source = proxy != nullptr ? proxy->mapToSource(shown) : shown;
        if (source.isValid()) {
            rows.push_back(static_cast<std::size_t>(source.row()));
        }
    }
    // selectedRows() promises no order by row.
    std::sort(rows.begin(), rows.end());
    m_syncing = true;
    m_list.setSelection(rows);
    m_syncing = false;
}

void ItemListModel::showListSelection() {
    if (!m_selection) {
        return;
    }
    // One range per run of neighbouring rows: a run selects the rows it harvests mostly in
    // order, and the view's cost of drawing a selection grows with its ranges.
    QItemSelection wanted;
    const std::vector<std::size_t> rows = m_list.selectedRows();
    // Example: rows 2, 3, 4 and 7 become the ranges 2 to 4 and 7 to 7. Neighbours are found only
    // where they follow each other in ascending order.
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t last = first;
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1) {
            ++last;
        }
        const int top = static_cast<int>(rows[first]);
        const int bottom = std::min(static_cast<int>(rows[last]), m_rowCount - 1);
        if (top <= bottom) {
            wanted.select(index(top, 0), index(bottom, columnCount() - 1));
        }
        first = last + 1;
    }
    // Replaces the view's whole selection; if no rows are wanted, it is cleared.
    applySelection(wanted, QItemSelectionModel::ClearAndSelect);
}

void ItemListModel::showRowSelection(std::size_t row) {
    if (!m_selection || static_cast<int>(row) >= m_rowCount) {
        return;
    }
    // One row changed: the view's selection changes by that row only, never rebuilt whole.
    const int shown = static_cast<int>(row);
    applySelection(
        QItemSelection(index(shown, 0), index(shown, columnCount() - 1)),
        m_list.isSelected(row) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void ItemListModel::applySelection(QItemSelection selection,
                                   QItemSelectionModel::SelectionFlags how) {
    // A selection model takes indexes of its own model only. Rows the filter hides have no
    // counterpart there and drop out.
    if (const QAbstractProxyModel* proxy = proxyOf(m_selection)) {
        selection = proxy->mapSelectionFromSource(selection);
    }
    // select() signals back into onViewSelectionChanged at once. Without the flag the view's
    // selection would be written over the list's, and rows hidden by the filter would lose their
    // mark.
    m_syncing = true;
    m_selection->select(selection, how);
    m_syncing = false;
}

void FailedRowsFilter::setFailedOnly(bool failedOnly) {
    // Filtering again asks about all the rows, so an unchanged setting stops here.
    if (m_failedOnly == failedOnly) {
        return;
    }
    m_failedOnly = failedOnly;
    invalidateFilter();
}

bool FailedRowsFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!m_failedOnly) {
        return true;
    }
    // Column 0 will do, as kStateRole gives the same answer in all columns. The model's
    // dataChanged makes the proxy ask again for the rows concerned.
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(ItemListModel::kStateRole).toInt() == static_cast<int>(ItemState::Failed);
}

}  // namespace quobix
