/*
 * Paints a picture scaled to the strip's current size and, over it, one line of text that ends in
 * an ellipsis when too long.
 */
#include "gui/mode_banner.h"

#include <QPainter>

namespace quobix {

ModeBanner::ModeBanner(QWidget* parent) : QWidget(parent) {
    setObjectName("ModeBanner");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ModeBanner::setContent(Glyph picture, const QString& text) {
    m_picture = picture;
    m_text = text;
    setAccessibleDescription(text);
    update();
}

QSize ModeBanner::sizeHint() const {
    // A font 16 pixels high gives 30, so the minimum of 34 holds; one 24 high gives 38.
    return QSize(600, qMax(34, fontMetrics().height() + 14));
}

void ModeBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, bannerPixmap(m_picture, size(), devicePixelRatioF()));
    // Keeps a square at the left clear of text: at height 34 the text starts at 42.
    const int textLeft = height() + 8;
    p.setPen(QColor(0x1f, 0x2d, 0x4a));
    const QRect textArea(textLeft, 0, width() - textLeft - 6, height());
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(m_text, Qt::ElideRight, textArea.width()));
}

}  // namespace quobix
