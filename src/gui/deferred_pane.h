#pragma once
// A place in a window for a costly widget (a browser pane) that is built only while the place
// is on screen: the first time it is painted, right after that paint. A tab that is never
// shown never builds its widget, and the window appears before the widget is built. When the
// place leaves the screen (another tab comes to the front, the window goes to the tray) the
// widget is released, so a browser that nobody sees draws nothing; it is built afresh the
// next time the place is painted.
//
// A widget that draws through the graphics card (a browser view) is built in a window of its
// own, embedded in the place. Qt composes a window through the graphics card from the moment
// such a widget first appears in it, and for good: kept in its own window, the browser leaves
// the main window to plain drawing, so a repaint of the Run log or the progress bar never
// goes through the graphics card, before, while or after a web page was shown.

#include <QPointer>
#include <QWidget>
#include <functional>

namespace quobix {

class DeferredPane : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* parent)>;
    enum class Hosting { InPlace, OwnWindow };

    explicit DeferredPane(Builder build, Hosting hosting = Hosting::InPlace,
                          QWidget* parent = nullptr);
    ~DeferredPane() override;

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
    Hosting m_hosting;
    QWidget* m_content = nullptr;
    // With Hosting::OwnWindow: the window the widget lives in, and its place in this one.
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_container;
    bool m_scheduled = false;
};

}  // namespace quobix
