#include "desktop/window_placement.h"

#include "desktop/frame_extents.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace desktop {

namespace {

// While a shown window's frame is awaited, it is looked for this often, and for this long at
// most: a window manager frames a window within milliseconds, a busy one within a second or
// two, and a desktop with no window manager never does.
constexpr int frameCheckMilliseconds = 5;
constexpr int frameAwaitMilliseconds = 3000;
// Once drawn, the frame is looked at this often, and for this long, in case the window manager
// draws it again otherwise (mutter does, up to 0.6 s later).
constexpr int redrawCheckMilliseconds = 20;
constexpr int redrawWatchMilliseconds = 1500;

// A compositing window manager may show a new window without what the program drew into it
// (mutter on a busy machine shows the first window of a run black); by the end of the frame
// watch it has long taken the window in, so one more drawing shows it whole.
void drawAgainForTheCompositor(QWidget& window) {
    if (window.isVisible()) {
        window.update();
    }
}

// Qt's mappings between logical coordinates and device pixels, each counted from the screen's
// edge (which lies at the same coordinate in both), rounded half up as Qt rounds.
int toDevice(int logical, double ratio) {
    return qRound(logical * ratio);
}

int toLogical(int device, double ratio) {
    return qRound(device / ratio);
}

// The device pixel a logical place lands on, in the window system's coordinates.
QPoint landsOn(const ScreenArea& screen, const QPoint& logical) {
    const QPoint fromEdge = logical - screen.whole.topLeft();
    const double ratio = screen.devicePixelRatio;
    return screen.whole.topLeft() +
           QPoint(toDevice(fromEdge.x(), ratio), toDevice(fromEdge.y(), ratio));
}

// Half of a length, rounded down: where the room round a window is odd, the window goes half a
// pixel up or left of the middle, whatever the sign.
int halfRoundedDown(int length) {
    return static_cast<int>(std::floor(length / 2.0));
}

// One axis of the centring, in device pixels from the screen's edge: the available area, the
// client area and the frame either side of it.
struct Axis {
    int availableStart;
    int availableLength;
    int clientLength;
    int frameBefore;
    int frameAfter;
};

int centredAlong(const Axis& axis) {
    const int outer = axis.clientLength + axis.frameBefore + axis.frameAfter;
    return axis.availableStart + halfRoundedDown(axis.availableLength - outer) + axis.frameBefore;
}

// Whether the window has been moved since it was placed for the frame it had. A window manager
// that draws a new frame keeps either the client area or the frame's outer corner in place; a
// player dragging the window moves both.
bool movedSincePlaced(const QWidget& window, const QPoint& placedAt, const QMargins& oldFrame,
                      const QMargins& newFrame) {
    const QPoint shift = window.geometry().topLeft() - placedAt; // logical pixels
    if (shift.isNull()) {
        return false;
    }
    const double ratio = window.devicePixelRatio();
    const auto keptOuterCorner = [ratio](int logicalShift, int frameGrowth) {
        return std::abs(logicalShift * ratio - frameGrowth) <= ratio;
    };
    return !keptOuterCorner(shift.x(), newFrame.left() - oldFrame.left()) ||
           !keptOuterCorner(shift.y(), newFrame.top() - oldFrame.top());
}

// Whether an empty frame is only the one told before the title bar is drawn: mutter 48 publishes
// an empty frame as it takes a window in, and the real one once its frames client has drawn it,
// seconds later on a busy machine. A window that asks for no title bar may be framed by nothing.
bool titleBarStillToCome(const QWidget& window, const QMargins& frame) {
    const Qt::WindowFlags flags = window.windowFlags();
    return frame.isNull() && flags.testFlag(Qt::WindowTitleHint) &&
           !flags.testFlag(Qt::FramelessWindowHint);
}

} // namespace

ClientPlace centredClientPlace(const ScreenArea& screen, const QSize& client,
                               const QMargins& frame) {
    const double ratio = screen.devicePixelRatio;
    const QPoint availableStart = screen.available.topLeft() - screen.whole.topLeft();
    const Axis across{toDevice(availableStart.x(), ratio),
                      toDevice(screen.available.width(), ratio), client.width(), frame.left(),
                      frame.right()};
    const Axis down{toDevice(availableStart.y(), ratio), toDevice(screen.available.height(), ratio),
                    client.height(), frame.top(), frame.bottom()};
    const QPoint device(centredAlong(across), centredAlong(down));
    const QPoint logical(toLogical(device.x(), ratio), toLogical(device.y(), ratio));
    return {screen.whole.topLeft() + device, screen.whole.topLeft() + logical};
}

std::optional<QMargins> DesktopFrames::promised(QWidget& window) {
    return requestFrameExtents(window);
}

std::optional<QMargins> DesktopFrames::reported(QWidget& window) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        return reportedFrameExtents(window);
    }
    return drawn(window); // Qt's word is all there is
}

std::optional<QMargins> DesktopFrames::drawn(QWidget& window) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        return drawnFrameExtents(window);
    }
    // Elsewhere Qt knows the frame of a shown window, in logical pixels.
    const QWindow* handle = window.windowHandle();
    if (handle == nullptr || !window.isVisible()) {
        return std::nullopt;
    }
    const QMargins logical = handle->frameMargins();
    const double ratio = handle->devicePixelRatio();
    return QMargins(toDevice(logical.left(), ratio), toDevice(logical.top(), ratio),
                    toDevice(logical.right(), ratio), toDevice(logical.bottom(), ratio));
}

std::optional<QSize> DesktopFrames::clientSize(QWidget& window) {
    return clientSizeExactly(window);
}

void DesktopFrames::placeExactly(QWidget& window, const QPoint& device) {
    placeClientExactly(window, device);
}

void WindowPlacement::showCentred(QWidget& window) {
    const QMargins guessed = bestGuess(window);
    const QSize size = deviceSize(window);
    const std::optional<QPoint> exactly = centre(window, guessed, size);
    window.show();
    // A window manager may take a new window's place from Qt's own size hints as it maps the
    // window (openbox does), so an exact place is asked for again once it is shown.
    if (exactly) {
        frames_.placeExactly(window, *exactly);
    }
    watchFrame(window, {guessed, size, std::nullopt});
}

QSize WindowPlacement::deviceSize(QWidget& window) {
    const double ratio = window.devicePixelRatio();
    return frames_.clientSize(window).value_or(
        QSize(toDevice(window.width(), ratio), toDevice(window.height(), ratio)));
}

QMargins WindowPlacement::bestGuess(QWidget& window) {
    if (const std::optional<QMargins> promised = frames_.promised(window)) {
        if (misreport_ && misreport_->reported == *promised) {
            return misreport_->drawn;
        }
        return *promised;
    }
    return lastFrame_.value_or(QMargins());
}

std::optional<QPoint> WindowPlacement::centre(QWidget& window, const QMargins& frame,
                                              const QSize& size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return std::nullopt;
    }
    const ScreenArea area{screen->geometry(), screen->availableGeometry(),
                          screen->devicePixelRatio()};
    // Placing the client area (rather than move(), which places the frame) means the same
    // thing whether or not Qt has learnt of the frame yet.
    const ClientPlace place = centredClientPlace(area, size, frame);
    window.setGeometry(QRect(place.logical, window.size()));
    if (landsOn(area, place.logical) == place.device) {
        return std::nullopt;
    }
    frames_.placeExactly(window, place.device);
    return place.device;
}

void WindowPlacement::watchFrame(QWidget& window, const FrameWatch& guessed) {
    // The window owns the timer, so neither outlives the other.
    auto* timer = new QTimer(&window);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(frameCheckMilliseconds);
    QObject::connect(timer, &QTimer::timeout, &window,
                     [this, &window, timer, watch = guessed,
                      until = QDeadlineTimer(frameAwaitMilliseconds)]() mutable {
                         const bool wasDrawn = watch.placedAt.has_value();
                         const bool watching = followFrame(window, watch);
                         if (!wasDrawn && watch.placedAt) {
                             timer->setInterval(redrawCheckMilliseconds);
                             until.setRemainingTime(redrawWatchMilliseconds);
                         }
                         if (!watching || until.hasExpired()) {
                             drawAgainForTheCompositor(window);
                             timer->stop();
                             timer->deleteLater();
                         }
                     });
    timer->start();
}

bool WindowPlacement::followFrame(QWidget& window, FrameWatch& watch) {
    if (!window.isVisible()) {
        return false; // hidden: nothing left to place
    }
    const std::optional<QMargins> drawn = frames_.drawn(window);
    if (!drawn || titleBarStillToCome(window, *drawn)) {
        return true; // not framed yet
    }
    lastFrame_ = drawn;
    compareWithReport(window, *drawn);
    const QSize size = deviceSize(window);
    if (*drawn != watch.centredFor || size != watch.sizeCentredFor) {
        if (watch.placedAt && movedSincePlaced(window, *watch.placedAt, watch.centredFor, *drawn)) {
            return false; // the player's now: it stays where they put it
        }
        centre(window, *drawn, size);
        watch.centredFor = *drawn;
        watch.sizeCentredFor = size;
        watch.placedAt = window.geometry().topLeft();
    } else if (!watch.placedAt) {
        watch.placedAt = window.geometry().topLeft(); // drawn as guessed
    }
    return true;
}

void WindowPlacement::compareWithReport(QWidget& window, const QMargins& drawn) {
    const std::optional<QMargins> reported = frames_.reported(window);
    if (!reported) {
        return;
    }
    if (*reported != drawn) {
        misreport_ = Misreport{*reported, drawn};
    } else if (misreport_ && misreport_->reported == *reported) {
        misreport_.reset(); // reported truly this time
    }
}

} // namespace desktop
