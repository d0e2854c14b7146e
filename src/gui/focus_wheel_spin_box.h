#pragma once
// A spin box that takes the mouse wheel only once the seller has put the focus in it. On a
// settings page that scrolls, a wheel turned to scroll the page must not change the values it
// passes over: the box ignores such a turn, and the page under it scrolls.

#include <QSpinBox>

namespace quobix {

class FocusWheelSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit FocusWheelSpinBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace quobix
