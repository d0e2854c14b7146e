#pragma once
// For the few tests that look at Qt's own modal windows (message boxes, file dialogs) as the
// program really shows them, in place of the scripted answers: the next modal window is handed
// to `look` as soon as it is up, and closed after it unless `look` has closed it already (or
// `keepOpen` is set: the window is then left to close by itself). And whether a window shows
// its texts whole, and a list its cells.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace quobix::test {

inline void lookAtNextModal(std::function<void(QWidget*)> look, int timeoutMs = 30000,
                            bool keepOpen = false) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(poll, &QTimer::timeout, [poll, look = std::move(look), deadline, keepOpen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && !deadline.hasExpired()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        if (modal != nullptr) {
            look(modal);
            if (!keepOpen && modal->isVisible()) {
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

// Whether the cell at `index` of `view` shows all of its text, wrapped at the cell's width
// if it must: the text is laid out as the style lays out a cell's (a margin either side),
// and its lines have to fit the cell's width and height.
inline bool cellShownWhole(const QAbstractItemView* view, const QModelIndex& index) {
    const QRect cell = view->visualRect(index);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int textWidth = cell.width() - 2 * margin;
    const QRect needed = view->fontMetrics().boundingRect(
        QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, index.data().toString());
    return cell.isValid() && needed.width() <= textWidth && needed.height() <= cell.height();
}

// Whether every visible label of `window` shows all of its text: a wrapped one is as tall as
// its lines need at its width, any other as wide and as tall as its text.
inline bool textsFit(const QWidget* window) {
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) {
            continue;
        }
        const bool fits = label->wordWrap()
                              ? label->height() >= label->heightForWidth(label->width())
                              : label->width() >= label->sizeHint().width() &&
                                    label->height() >= label->sizeHint().height();
        if (!fits) {
            qWarning("cut off: %s", qPrintable(label->text()));
            return false;
        }
    }
    return true;
}

}  // namespace quobix::test
