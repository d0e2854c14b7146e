#include "gui/deferred_pane.h"

#include <QTimer>
#include <QVBoxLayout>

namespace quobix {

DeferredPane::DeferredPane(Builder build, QWidget* parent)
    : QWidget(parent), m_build(std::move(build)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void DeferredPane::build() {
    m_scheduled = false;
    if (m_content != nullptr || !isVisible()) {
        return;
    }
    m_content = m_build(this);
    layout()->addWidget(m_content);
    emit built(m_content);
}

void DeferredPane::release() {
    if (m_content == nullptr) {
        return;
    }
    QWidget* content = m_content;
    m_content = nullptr;
    content->hide();
    // Later, not inside the hide that asked for it: the widget may be on the call stack.
    content->deleteLater();
    emit released();
}

void DeferredPane::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    release();
}

void DeferredPane::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // After the paint, so that the window is on screen before the widget is built.
    if (!m_scheduled && m_content == nullptr) {
        m_scheduled = true;
        QTimer::singleShot(0, this, &DeferredPane::build);
    }
}

}  // namespace quobix
