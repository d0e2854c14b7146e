#pragma once
// A place in a window for a costly widget (a browser pane) that is built only once the place
// is on screen: the first time it is painted, right after that paint. A tab that is never
// shown never builds its widget, and the window appears before the widget is built.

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
    // Builds the widget now unless it is built already.
    void build();

signals:
    void built(QWidget* content);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Builder m_build;
    QWidget* m_content = nullptr;
    bool m_scheduled = false;
};

}  // namespace quobix
