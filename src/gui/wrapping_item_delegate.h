#pragma once
// A column of a tree view whose text wraps at the column's width instead of being cut: the
// row grows to as many lines as the text takes (in a view whose rows have heights of their
// own, not uniform ones). Whenever the column's width changes the view lays its rows out
// again, once the resizing is over, since the heights it keeps were measured at the old
// width.

#include <QFont>
#include <QHash>
#include <QString>
#include <QStyledItemDelegate>

class QTreeView;

namespace quobix {

class WrappingItemDelegate : public QStyledItemDelegate {
public:
    // Wraps `column` of `view`; the view owns the delegate.
    static WrappingItemDelegate* wrapColumn(QTreeView* view, int column);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The width `text` takes on one line in a cell of this view, margins included: a column
    // this wide shows it without wrapping.
    int oneLineWidth(const QString& text) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    explicit WrappingItemDelegate(QTreeView* view);
    void layOutRowsLater();

    // Enough for the texts a list shows again and again; failure reasons that differ in
    // every row start the count afresh.
    static constexpr qsizetype kMeasuredTextsKept = 256;

    QTreeView* m_view;
    mutable QFont m_measuredFont;
    mutable QHash<QString, int> m_widths;
    bool m_layoutPending = false;
};

}  // namespace quobix
