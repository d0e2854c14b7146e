#include "gui/wrapping_item_delegate.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cmath>

namespace quobix {

WrappingItemDelegate::WrappingItemDelegate(QTreeView* view)
    : QStyledItemDelegate(view), m_view(view) {}

WrappingItemDelegate* WrappingItemDelegate::wrapColumn(QTreeView* view, int column) {
    auto* delegate = new WrappingItemDelegate(view);
    view->setItemDelegateForColumn(column, delegate);
    connect(view->header(), &QHeaderView::sectionResized, delegate,
            [delegate, column](int resized) {
                if (resized == column) {
                    delegate->layOutRowsLater();
                }
            });
    return delegate;
}

void WrappingItemDelegate::layOutRowsLater() {
    // Not in the middle of the resizing: a layout there would resize the viewport that is
    // being resized. One layout for however many resizes come before it.
    if (m_layoutPending) {
        return;
    }
    m_layoutPending = true;
    QTimer::singleShot(0, this, [this] {
        m_layoutPending = false;
        m_view->doItemsLayout();
    });
}

void WrappingItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                           const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->features |= QStyleOptionViewItem::WrapText;
}

QSize WrappingItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    // The view asks for a row's height without saying how wide the cell is; the style wraps
    // the text at the width of the rectangle it is given, so it gets the column's.
    QStyleOptionViewItem cell = option;
    cell.rect.setRect(0, 0, m_view->header()->sectionSize(index.column()),
                      std::max(option.rect.height(), 1));
    return QStyledItemDelegate::sizeHint(cell, index);
}

int WrappingItemDelegate::oneLineWidth(const QString& text) const {
    // A run's states are a few texts over and over: each is measured once for the view's font.
    if (m_measuredFont != m_view->font() || m_widths.size() >= kMeasuredTextsKept) {
        m_measuredFont = m_view->font();
        m_widths.clear();
    }
    if (const auto known = m_widths.constFind(text); known != m_widths.cend()) {
        return *known;
    }
    // The style keeps this margin on either side of a cell's text, and rounds the text's own
    // width up.
    const int margin =
        m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    const qreal textWidth = QFontMetricsF(m_measuredFont).horizontalAdvance(text);
    const int width = static_cast<int>(std::ceil(textWidth)) + 2 * margin;
    m_widths.insert(text, width);
    return width;
}

}  // namespace quobix
