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
    if (m_content != nullptr) {
        return;
    }
    m_content = m_build(this);
    layout()->addWidget(m_content);
    emit built(m_content);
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
