#pragma once
// A place in a window for a costly widget (a browser pane) that is built only while the place
// is on screen: the first time it is painted, right after that paint. A tab that is never
// shown never builds its widget, and the window appears before the widget is built. When the
// place leaves the screen (another tab comes to the front, the window goes to the tray) the
// widget is released, so a browser that nobody sees draws nothing; it is built afresh the
// next time the place is painted.

#include <QWidget>
#include <functional>

namespace quobix {

class DeferredPane : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* parent)>;

    explicit DeferredPane(Builder build, QWidget* parent = nullptr);

    // The built widget; nullptr until then.
    QWidget* content() const { return m_content; }
    // Builds the widget now unless it is built already or the place is off screen.
    void build();
    // Lets the widget go now; the next paint builds it again.
    void release();

signals:
    void built(QWidget* content);
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Builder m_build;
    QWidget* m_content = nullptr;
    bool m_scheduled = false;
};

}  // namespace quobix
