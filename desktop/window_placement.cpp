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
// draws it again otherwise (mutter did, up to 0.6 s later).
constexpr int redrawCheckMilliseconds = 20;
constexpr int redrawWatchMilliseconds = 1500;

// A compositing window manager may put a new window on the screen without what the program drew
// into it: mutter on a busy machine showed the first window of a run black, its title bar drawn,
// while the window itself held the picture, and the next drawing brought all of it up. By the end
// of the watch the window manager has long taken the window in, so drawing the window once more
// then puts it on the screen whole.
void drawAgainForTheCompositor(QWidget& window) {
    if (window.isVisible()) {
        window.update();
    }
}

// The toolkit's mapping of a logical coordinate, from the screen's edge, onto device pixels.
int toDevice(int logical, double ratio) {
    return static_cast<int>(std::lround(logical * ratio));
}

// One axis of the centring: the logical coordinate of the client area's near edge.
struct Axis {
    int screenStart;
    int availableStart;
    int availableLength;
    int clientLength;
    int frameBefore;
    int frameAfter;
};

int centredAlong(const Axis& axis, double ratio) {
    const double outer = toDevice(axis.clientLength, ratio) + axis.frameBefore + axis.frameAfter;
    const double availableStart = (axis.availableStart - axis.screenStart) * ratio;
    const double ideal =
        availableStart + (axis.availableLength * ratio - outer) / 2 + axis.frameBefore;
    // Of the two logical coordinates either side of the ideal place, the one that lands nearer;
    // the lower one when both miss by as much.
    const int below = static_cast<int>(std::floor(ideal / ratio));
    const int above = below + 1;
    const auto miss = [&](int logical) { return std::abs(toDevice(logical, ratio) - ideal); };
    return axis.screenStart + (miss(above) < miss(below) ? above : below);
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

// Whether an empty frame round a window is only the one a window manager tells before it has
// drawn the window's title bar: mutter 48 publishes an empty frame as it takes a window in, and
// the frame its own frames client draws only once that client has drawn it, seconds later on a
// busy machine. A window that asks for no title bar may well be framed by nothing.
bool titleBarStillToCome(const QWidget& window, const QMargins& frame) {
    const Qt::WindowFlags flags = window.windowFlags();
    return frame.isNull() && flags.testFlag(Qt::WindowTitleHint) &&
           !flags.testFlag(Qt::FramelessWindowHint);
}

} // namespace

QPoint centredClientPosition(const ScreenArea& screen, const QSize& client, const QMargins& frame) {
    const double ratio = screen.devicePixelRatio;
    const Axis across{screen.whole.left(),
                      screen.available.left(),
                      screen.available.width(),
                      client.width(),
                      frame.left(),
                      frame.right()};
    const Axis down{
        screen.whole.top(), screen.available.top(), screen.available.height(), client.height(),
        frame.top(),        frame.bottom()};
    return {centredAlong(across, ratio), centredAlong(down, ratio)};
}

std::optional<QMargins> DesktopFrames::promised(QWidget& window) {
    return requestFrameExtents(window);
}

std::optional<QMargins> DesktopFrames::drawn(QWidget& window) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        return drawnFrameExtents(window);
    }
    // Elsewhere the toolkit knows the frame of a shown window, in logical pixels.
    const QWindow* handle = window.windowHandle();
    if (handle == nullptr || !window.isVisible()) {
        return std::nullopt;
    }
    const QMargins logical = handle->frameMargins();
    const double ratio = handle->devicePixelRatio();
    return QMargins(toDevice(logical.left(), ratio), toDevice(logical.top(), ratio),
                    toDevice(logical.right(), ratio), toDevice(logical.bottom(), ratio));
}

void WindowPlacement::showCentred(QWidget& window) {
    const QMargins guessed = bestGuess(window);
    centre(window, guessed);
    window.show();
    watchFrame(window, guessed);
}

QMargins WindowPlacement::bestGuess(QWidget& window) {
    if (const std::optional<QMargins> promised = frames_.promised(window)) {
        return *promised;
    }
    return lastFrame_.value_or(QMargins());
}

void WindowPlacement::centre(QWidget& window, const QMargins& frame) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const ScreenArea area{screen->geometry(), screen->availableGeometry(),
                          screen->devicePixelRatio()};
    // Placing the client area (rather than move(), which places the frame) means the same
    // thing whether or not the toolkit has learnt of the frame yet.
    window.setGeometry(QRect(centredClientPosition(area, window.size(), frame), window.size()));
}

void WindowPlacement::watchFrame(QWidget& window, const QMargins& guessed) {
    // The window owns the timer, so neither outlives the other.
    auto* timer = new QTimer(&window);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(frameCheckMilliseconds);
    QObject::connect(timer, &QTimer::timeout, &window,
                     [this, &window, timer, watch = FrameWatch{guessed, std::nullopt},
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
    if (*drawn != watch.centredFor) {
        if (watch.placedAt && movedSincePlaced(window, *watch.placedAt, watch.centredFor, *drawn)) {
            return false; // the player's now: it stays where they put it
        }
        centre(window, *drawn);
        watch.centredFor = *drawn;
        watch.placedAt = window.geometry().topLeft();
    } else if (!watch.placedAt) {
        watch.placedAt = window.geometry().topLeft(); // drawn as guessed
    }
    return true;
}

} // namespace desktop
