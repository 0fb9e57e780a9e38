#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>

#include <optional>

class QWidget;

namespace desktop {

// What the X11 window manager tells of the frame round a top-level window, in device pixels, and
// the window's place to the device pixel. They give nothing or do nothing where there is no X11
// window manager to ask, such as on the offscreen or the Wayland platform.

// The frame it will put round a window that has not been shown yet, asked of the window
// manager itself (_NET_REQUEST_FRAME_EXTENTS). Nothing from a manager that does not answer.
std::optional<QMargins> requestFrameExtents(QWidget& window);

// The frame it has put round a shown window: the one it publishes (_NET_FRAME_EXTENTS), or,
// from a manager that publishes none, the window it has put the client in. Nothing while the
// window is not framed yet.
std::optional<QMargins> drawnFrameExtents(QWidget& window);

// Puts the window's client area with its top-left corner on the given device pixel, which Qt,
// placing windows by logical pixels, may not reach: at a device pixel ratio of 2 it reaches every
// other one. The window keeps the size it has.
void placeClientExactly(QWidget& window, const QPoint& device);

// The size of the window's client area in device pixels, as the X server has it.
std::optional<QSize> clientSizeExactly(QWidget& window);

} // namespace desktop
