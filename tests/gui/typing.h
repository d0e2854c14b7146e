#pragma once
// Types text into a widget as key presses, Chinese included (QTest::keyClicks only knows
// Latin-1). A line feed is the Return key.

#include <QTest>

namespace quobix::test {

inline void typeText(QWidget* widget, const QString& text) {
    widget->setFocus();
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(widget, Qt::Key_Return);
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

}  // namespace quobix::test
