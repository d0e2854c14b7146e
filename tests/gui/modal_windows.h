#pragma once
// For the few tests that look at Qt's own modal windows (message boxes, file dialogs) as the
// program really shows them, in place of the scripted answers: the next modal window is handed
// to `look` as soon as it is up, and closed after it unless `look` has closed it already.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace quobix::test {

inline void lookAtNextModal(std::function<void(QWidget*)> look, int timeoutMs = 30000) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(poll, &QTimer::timeout, [poll, look = std::move(look), deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && !deadline.hasExpired()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        if (modal != nullptr) {
            look(modal);
            if (modal->isVisible()) {
                modal->close();
            }
        }
    });
    poll->start();
}

// The visible texts of a window's buttons, in their order on screen (left to right).
inline QStringList buttonTexts(const QWidget* window) {
    QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    buttons.removeIf(
        [](const QAbstractButton* b) { return !b->isVisible() || b->text().isEmpty(); });
    std::sort(buttons.begin(), buttons.end(),
              [](const QAbstractButton* a, const QAbstractButton* b) {
                  return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
              });
    QStringList texts;
    for (const QAbstractButton* button : buttons) {
        texts << button->text();
    }
    return texts;
}

}  // namespace quobix::test
