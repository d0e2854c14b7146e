#include "gui/deferred_pane.h"

#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace quobix {
namespace {

QVBoxLayout* bareLayout(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

}  // namespace

DeferredPane::DeferredPane(Builder build, Hosting hosting, QWidget* parent)
    : QWidget(parent), m_build(std::move(build)), m_hosting(hosting) {
    bareLayout(this);
}

DeferredPane::~DeferredPane() {
    // The embedded window goes before its container, which would otherwise delete the
    // window's handle under the widget that owns it.
    delete m_window;
}

void DeferredPane::build() {
    m_scheduled = false;
    if (m_content != nullptr || !isVisible()) {
        return;
    }
    if (m_hosting == Hosting::InPlace) {
        m_content = m_build(this);
        layout()->addWidget(m_content);
    } else {
        // A top-level widget without a parent, so that nothing it holds marks this window;
        // its native window is then put into this one as a child window.
        m_window = new QWidget;
        m_window->setObjectName(objectName() + QStringLiteral("Window"));
        m_content = m_build(m_window);
        bareLayout(m_window)->addWidget(m_content);
        m_window->winId();
        m_container = QWidget::createWindowContainer(m_window->windowHandle(), this);
        layout()->addWidget(m_container);
        m_window->show();
    }
    emit built(m_content);
}

void DeferredPane::release() {
    if (m_content == nullptr) {
        return;
    }
    m_content->hide();
    // Later, not inside the hide that asked for it: the widget may be on the call stack.
    // The embedded window, when there is one, goes first, then its container.
    if (m_window != nullptr) {
        m_window->deleteLater();
        m_container->deleteLater();
    } else {
        m_content->deleteLater();
    }
    m_content = nullptr;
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
