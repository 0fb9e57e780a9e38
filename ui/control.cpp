/*
 * Passes a control's visibility, stacking and property changes on to the frame that owns and
 * paints it.
 */
#include "ui/control.h"

#include "ui/frame.h"

namespace ui {

void Control::setVisible(bool visible) {
    if (visible_ != visible) {
        visible_ = visible;
        changed();
    }
}

void Control::bringToFront() {
    frame_->bringToFront(*this);
}

void Control::changed() {
    frame_->update();
}

} // namespace ui
