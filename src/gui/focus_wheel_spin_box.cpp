#include "gui/focus_wheel_spin_box.h"

#include <QWheelEvent>

namespace quobix {

FocusWheelSpinBox::FocusWheelSpinBox(QWidget* parent) : QSpinBox(parent) {
    // A click or Tab gives the focus; the wheel alone never does.
    setFocusPolicy(Qt::StrongFocus);
}

void FocusWheelSpinBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();  // it goes on to the scrolling page
        return;
    }
    QSpinBox::wheelEvent(event);
}

}  // namespace quobix
