#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace desktop {

// Window placement: every form opens centred, frame and all, in the part of the screen that
// the desktop's panels leave free, to the device pixel.
//
// Window managers give frames in device pixels, while Qt places windows in logical ones, which at
// a ratio of 2 reach every other device pixel only. So the centring is worked out in device
// pixels, and a pixel no logical coordinate lands on is reached through X11. A window manager
// may still round it (mutter 48 at scale 2 moves an X11 window off an odd device pixel).

// The screen a window opens on, in logical pixels.
struct ScreenArea {
    QRect whole;
    QRect available;
    double devicePixelRatio = 1.0;
};

// Where a window's client area goes: its top-left corner in device pixels, in the window
// system's coordinates, and in logical pixels, Qt's rounding of that pixel (the place Qt
// reports for the window once it lies there).
struct ClientPlace {
    QPoint device;
    QPoint logical;
};

// The place for a client of the given size inside the given frame, both in device pixels, that
// puts the whole window in the middle of the screen's available area. Where the room left round
// the window is odd in device pixels, the window lies half a pixel up or left of the middle.
ClientPlace centredClientPlace(const ScreenArea& screen, const QSize& client,
                               const QMargins& frame);

// What the window system tells of the frame round a top-level window, in device pixels, and the
// window put on a device pixel.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The frame the window manager says it will draw round a window not shown yet, if it says.
    virtual std::optional<QMargins> promised(QWidget& window) = 0;
    // The frame the window manager says it has put round a shown window, if it says.
    virtual std::optional<QMargins> reported(QWidget& window) = 0;
    // The frame round a shown window, once the window manager has drawn it, as drawn: it may
    // differ from the one reported.
    virtual std::optional<QMargins> drawn(QWidget& window) = 0;
    // Puts the window's client area with its top-left corner on this device pixel (window
    // system coordinates), where no logical place Qt can give lands on it.
    virtual void placeExactly(QWidget& window, const QPoint& device) = 0;
    // The size of the window's client area in device pixels, where the window system tells it:
    // a window manager may round the size Qt asks for (to the resizing steps it asks
    // for at a fractional ratio).
    virtual std::optional<QSize> clientSize(QWidget& window) = 0;
};

// The frames of the running desktop: the X11 window manager's word where there is one,
// elsewhere Qt's (QWindow::frameMargins). Windows are placed to the device pixel on X11;
// elsewhere Qt's place stands.
class DesktopFrames final : public FrameSource {
public:
    std::optional<QMargins> promised(QWidget& window) override;
    std::optional<QMargins> reported(QWidget& window) override;
    std::optional<QMargins> drawn(QWidget& window) override;
    void placeExactly(QWidget& window, const QPoint& device) override;
    std::optional<QSize> clientSize(QWidget& window) override;
};

// Shows windows centred. A window manager may tell a window's frame only once it has drawn it:
// until then the last window's frame stands in, and the window is centred again when its own
// differs. Where the frame drawn differs from the one reported, the frame drawn counts, and a
// later promise of the frame reported stands for it. Some draw the frame again a moment later
// (mutter through XWayland at scale 2 first draws a title bar at scale 1), so for a while a new
// frame centres the window again, unless the player has moved it meanwhile.
class WindowPlacement {
public:
    explicit WindowPlacement(FrameSource& frames) : frames_(frames) {}

    void showCentred(QWidget& window);

    // The frame drawn round the last window shown, once it is known.
    std::optional<QMargins> lastFrame() const { return lastFrame_; }

private:
    // What is known of a shown window whose frame is being watched.
    struct FrameWatch {
        QMargins centredFor;
        QSize sizeCentredFor; // device pixels
        // Where the client area lay once centred for a drawn frame; nothing until one is drawn.
        std::optional<QPoint> placedAt;
    };

    QMargins bestGuess(QWidget& window);
    // Centres the window for the frame; the device pixel it was put on where Qt's logical
    // place did not reach it.
    std::optional<QPoint> centre(QWidget& window, const QMargins& frame, const QSize& size);
    // The client area's size in device pixels: the window system's word, else Qt's.
    QSize deviceSize(QWidget& window);
    void watchFrame(QWidget& window, const FrameWatch& guessed);
    // One look at the window's frame, centring the window again if the frame has changed;
    // whether the window is still worth watching.
    bool followFrame(QWidget& window, FrameWatch& watch);

    // A frame the window manager reported for a window and the one it drew instead.
    struct Misreport {
        QMargins reported;
        QMargins drawn;
    };
    // Notes whether the window's frame was drawn as reported.
    void compareWithReport(QWidget& window, const QMargins& drawn);

    FrameSource& frames_;
    std::optional<QMargins> lastFrame_;
    std::optional<Misreport> misreport_;
};

} // namespace desktop
