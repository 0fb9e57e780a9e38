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

// The frame it says it has put round a shown window (_NET_FRAME_EXTENTS). Nothing while the
// window is not framed yet, or from a manager that publishes no frames.
std::optional<QMargins> reportedFrameExtents(QWidget& window);

// The frame it has drawn round a shown window, as the window it put the client in shows it
// (see frameAsDrawn). Nothing while the window is not framed yet.
std::optional<QMargins> drawnFrameExtents(QWidget& window);

// The frame drawn round a client, from the frame its window manager reports and the margins
// of the window it put the client in (both in device pixels). The report is the frame drawn
// where that window holds less than it on some side (KWin 6 on Wayland draws the frame outside
// it) or reaches beyond it on every side (mutter's holds an invisible border all round for
// resizing). Otherwise the window is the frame drawn, whatever the report says: KWin 5.27
// reports its frames in logical pixels where X11 programs scale themselves, half the title bar
// it draws at scale 2. Nothing while that window does not hold the whole client yet.
std::optional<QMargins> frameAsDrawn(const std::optional<QMargins>& reported,
                                     const std::optional<QMargins>& enclosing);

// Puts the window's client area with its top-left corner on the given device pixel, which Qt,
// placing windows by logical pixels, may not reach: at a device pixel ratio of 2 it reaches every
// other one. The window keeps the size it has.
void placeClientExactly(QWidget& window, const QPoint& device);

// The size of the window's client area in device pixels, as the X server has it.
std::optional<QSize> clientSizeExactly(QWidget& window);

} // namespace desktop
