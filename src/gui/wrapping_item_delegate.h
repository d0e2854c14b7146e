#pragma once
// A column of a tree view whose text wraps at the column's width instead of being cut: the
// row grows to as many lines as the text takes. The view needs rows of their own heights
// (not uniform), and lays its rows out again whenever the column's width changes, since the
// heights it keeps were measured at the old width.

#include <QFont>
#include <QHash>
#include <QString>
#include <QStyledItemDelegate>

class QTreeView;

namespace quobix {

class WrappingItemDelegate : public QStyledItemDelegate {
public:
    explicit WrappingItemDelegate(QTreeView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The width `text` takes on one line in a cell of this view, margins included: a column
    // this wide shows it without wrapping.
    int oneLineWidth(const QString& text) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // Enough for the texts a list shows again and again; failure reasons that differ in
    // every row start the count afresh.
    static constexpr qsizetype kMeasuredTextsKept = 256;

    QTreeView* m_view;
    mutable QFont m_measuredFont;
    mutable QHash<QString, int> m_widths;
};

}  // namespace quobix
