#include "desktop/window_placement.h"

#include "desktop/frame_extents.h"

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
constexpr int frameChecks = 600;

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
    awaitFrame(window, guessed);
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

void WindowPlacement::awaitFrame(QWidget& window, const QMargins& guessed) {
    // The window owns the timer, so neither outlives the other.
    auto* timer = new QTimer(&window);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(frameCheckMilliseconds);
    QObject::connect(timer, &QTimer::timeout, &window,
                     [this, &window, timer, guessed, checksLeft = frameChecks]() mutable {
                         if (frameSettled(window, guessed) || --checksLeft == 0) {
                             timer->stop();
                             timer->deleteLater();
                         }
                     });
    timer->start();
}

bool WindowPlacement::frameSettled(QWidget& window, const QMargins& guessed) {
    if (!window.isVisible()) {
        return true; // gone before the window manager framed it: nothing left to place
    }
    const std::optional<QMargins> drawn = frames_.drawn(window);
    if (!drawn) {
        return false;
    }
    lastFrame_ = drawn;
    if (*drawn != guessed) {
        centre(window, *drawn);
    }
    return true;
}

} // namespace desktop
