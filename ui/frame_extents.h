#pragma once

#include <QMargins>

#include <optional>

class QWidget;

namespace ui {

// The frame the window manager will put round a top-level window that has not been shown yet,
// asked of the window manager itself (X11's _NET_REQUEST_FRAME_EXTENTS). Empty where there is
// no X11 window manager that answers, such as on the offscreen platform.
std::optional<QMargins> requestFrameExtents(QWidget& window);

} // namespace ui
