// Window placement with the frames given as data: every window is centred, frame and all, to the
// device pixel, whatever its frame and whenever the window manager tells it. CTest runs these at
// device pixel ratios 1, 1.5 and 2 (QT_SCALE_FACTOR).
#include "desktop/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>

namespace {

// Qt's mapping of a logical coordinate, from the screen's edge, onto device pixels.
int toDevice(int logical, double ratio) {
    return static_cast<int>(std::lround(logical * ratio));
}

// The available area in device pixels, from the screen's top-left corner.
QRect deviceArea(const desktop::ScreenArea& screen) {
    const double ratio = screen.devicePixelRatio;
    const QPoint start = screen.available.topLeft() - screen.whole.topLeft();
    return {toDevice(start.x(), ratio), toDevice(start.y(), ratio),
            toDevice(screen.available.width(), ratio), toDevice(screen.available.height(), ratio)};
}

// How far the middle of the window, frame and all, lies from the middle of the available area,
// in device pixels (negative: up and left), with a client area of the given size and its corner
// on the given device pixel (window system coordinates, whose screen corner is where Qt has it).
QPointF deviceOffCentre(const desktop::ScreenArea& screen, const QPoint& corner, const QSize& size,
                        const QMargins& frame) {
    const QPoint fromEdge = corner - screen.whole.topLeft();
    const QRectF outer(fromEdge.x() - frame.left(), fromEdge.y() - frame.top(),
                       size.width() + frame.left() + frame.right(),
                       size.height() + frame.top() + frame.bottom());
    return outer.center() - QRectF(deviceArea(screen)).center();
}

// Where the window is centred exactly: on the middle where the room left round it is even in
// device pixels, and half a pixel up or left of it where that room is odd.
QPointF exactOffCentre(const desktop::ScreenArea& screen, const QSize& size,
                       const QMargins& frame) {
    const QRect area = deviceArea(screen);
    const int roomAcross = area.width() - size.width() - frame.left() - frame.right();
    const int roomDown = area.height() - size.height() - frame.top() - frame.bottom();
    return {roomAcross % 2 == 0 ? 0.0 : -0.5, roomDown % 2 == 0 ? 0.0 : -0.5};
}

struct Case {
    const char* what;
    double ratio;
    QSize client;   // logical pixels
    QMargins frame; // device pixels
    QRect available;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.what;
}

const QRect wholeScreen(0, 0, 1024, 768);

class CentredClientPosition : public testing::TestWithParam<Case> {};

TEST_P(CentredClientPosition, CentresTheFrameExactlyToTheDevicePixel) {
    const Case& c = GetParam();
    const desktop::ScreenArea screen{wholeScreen, c.available, c.ratio};
    const QSize device(toDevice(c.client.width(), c.ratio), toDevice(c.client.height(), c.ratio));
    const desktop::ClientPlace place = desktop::centredClientPlace(screen, device, c.frame);
    const QPoint corner = place.device;
    const QPoint logical = place.logical;
    const QPointF off = deviceOffCentre(screen, corner, device, c.frame);
    const QPointF exact = exactOffCentre(screen, device, c.frame);
    EXPECT_EQ(off.x(), exact.x()) << "client area at the device pixel " << corner.x();
    EXPECT_EQ(off.y(), exact.y()) << "client area at the device pixel " << corner.y();

    // Qt's logical place is one that lands nearest it.
    for (const int step : {-1, 1}) {
        EXPECT_LE(std::abs(toDevice(logical.x(), c.ratio) - corner.x()),
                  std::abs(toDevice(logical.x() + step, c.ratio) - corner.x()));
        EXPECT_LE(std::abs(toDevice(logical.y(), c.ratio) - corner.y()),
                  std::abs(toDevice(logical.y() + step, c.ratio) - corner.y()));
    }
}

// Frames as window managers draw them (device pixels: left, top, right, bottom): a title bar
// only (mutter's, at 1x and at 2x), a thin border with a title bar, and one uneven on every side.
const QMargins titleBarOnly(0, 37, 0, 0);
const QMargins titleBarAt2x(0, 74, 0, 0);
const QMargins thinBorder(1, 22, 1, 1);
const QMargins uneven(4, 30, 6, 8);
const QRect panels = wholeScreen.adjusted(120, 60, 0, -30);
const QRect topBar = wholeScreen.adjusted(0, 32, 0, 0);

// The room left round the window, across and down, is even or odd as each case's name says.
INSTANTIATE_TEST_SUITE_P(
    Frames, CentredClientPosition,
    testing::Values(
        Case{"no frame, room even and even", 1.0, {348, 398}, {}, wholeScreen},
        Case{"no frame, odd and even", 1.0, {347, 398}, {}, wholeScreen},
        Case{"title bar only, odd and odd", 1.0, {487, 490}, titleBarOnly, wholeScreen},
        Case{"uneven frame, odd and even", 1.0, {347, 398}, uneven, wholeScreen},
        Case{"uneven frame, panels, odd and even", 1.0, {487, 490}, uneven, panels},
        Case{"title bar only at 2x, even and odd", 2.0, {347, 398}, titleBarOnly, wholeScreen},
        Case{"mutter's title bar at 2x, top bar, even and even",
             2.0,
             {347, 398},
             titleBarAt2x,
             topBar},
        Case{"title bar only at 2x, odd height, even and odd",
             2.0,
             {490, 173},
             titleBarOnly,
             wholeScreen},
        Case{"thin border at 2x, even and odd", 2.0, {487, 490}, thinBorder, wholeScreen},
        Case{"uneven frame at 2x, panels, even and even", 2.0, {347, 398}, uneven, panels},
        Case{"title bar only at 1.5x, odd and even", 1.5, {347, 398}, titleBarOnly, wholeScreen},
        Case{"thin border at 1.5x, odd and even", 1.5, {487, 490}, thinBorder, wholeScreen},
        Case{"uneven frame at 1.5x, panels, odd and even", 1.5, {487, 490}, uneven, panels},
        Case{"uneven frame at 1.25x, even and even", 1.25, {173, 398}, uneven, wholeScreen}));

// A window manager whose frames the test decides: the one it promises before a window is shown,
// the one it draws once the window is shown (nothing until the test says), and the one it
// reports then (the one drawn, unless the test says otherwise).
class ScriptedFrames final : public desktop::FrameSource {
public:
    std::optional<QMargins> promise;
    std::optional<QMargins> drawing;
    std::optional<QMargins> report;
    int promisesAsked = 0;

    std::optional<QMargins> promised(QWidget& /*window*/) override {
        ++promisesAsked;
        return promise;
    }
    std::optional<QMargins> reported(QWidget& /*window*/) override {
        return drawing ? (report ? report : drawing) : std::nullopt;
    }
    std::optional<QMargins> drawn(QWidget& /*window*/) override { return drawing; }

    // Where the placement last put a window to the device pixel, and at which logical place
    // the window lay then: the window lies on that pixel until it is moved again.
    struct ExactPlace {
        const QWidget* window;
        QPoint device;
        QPoint logical;
    };
    std::optional<ExactPlace> exact;

    // The client area's size in device pixels, where the window manager has changed it.
    std::optional<QSize> sizing;
    std::optional<QSize> clientSize(QWidget& /*window*/) override { return sizing; }

    void placeExactly(QWidget& window, const QPoint& device) override {
        exact = ExactPlace{&window, device, window.geometry().topLeft()};
    }

    // The device pixel the window's client area lies on.
    QPoint deviceCorner(const QWidget& window, const desktop::ScreenArea& screen) const {
        const QPoint logical = window.geometry().topLeft();
        if (exact && exact->window == &window && exact->logical == logical) {
            return exact->device;
        }
        const QPoint fromEdge = logical - screen.whole.topLeft();
        const double ratio = screen.devicePixelRatio;
        return screen.whole.topLeft() +
               QPoint(toDevice(fromEdge.x(), ratio), toDevice(fromEdge.y(), ratio));
    }
};

class Window final : public QWidget {
public:
    explicit Window(QSize size) : QWidget(nullptr, Qt::Window) { setFixedSize(size); }

    int paints = 0;

protected:
    void paintEvent(QPaintEvent* /*event*/) override { ++paints; }
};

desktop::ScreenArea primaryScreen() {
    const QScreen& screen = *QGuiApplication::primaryScreen();
    return {screen.geometry(), screen.availableGeometry(), screen.devicePixelRatio()};
}

// Whether the window, with the given frame round it, lies centred exactly, to the device pixel.
testing::AssertionResult centredWith(const ScriptedFrames& frames, const QWidget& window,
                                     const QMargins& frame) {
    const desktop::ScreenArea screen = primaryScreen();
    // The client area's corner: pos() would be the corner of Qt's own idea of a frame.
    const QPoint corner = frames.deviceCorner(window, screen);
    const double ratio = screen.devicePixelRatio;
    const QSize size = frames.sizing.value_or(
        QSize(toDevice(window.width(), ratio), toDevice(window.height(), ratio)));
    const QPointF off = deviceOffCentre(screen, corner, size, frame);
    if (off == exactOffCentre(screen, size, frame)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "the window at the device pixel " << corner.x() << ", " << corner.y()
           << " (device pixel ratio " << screen.devicePixelRatio << ") is " << off.x() << ", "
           << off.y() << " device pixels off the middle with the frame " << frame.left() << ", "
           << frame.top() << ", " << frame.right() << ", " << frame.bottom();
}

constexpr int frameWaitMs = 2000;

// Whether the window comes to lie centred with the given frame within the frame's wait.
testing::AssertionResult becomesCentredWith(const ScriptedFrames& frames, const QWidget& window,
                                            const QMargins& frame) {
    if (QTest::qWaitFor([&] { return centredWith(frames, window, frame); }, frameWaitMs)) {
        return testing::AssertionSuccess();
    }
    return centredWith(frames, window, frame);
}

// Small enough to fit, frame and all, on the headless screen at every ratio (800 by 800 device
// pixels); one of them odd in both directions.
const QSize small(173, 99);
const QSize smaller(120, 90);

TEST(WindowPlacement, CentresWithThePromisedFrameBeforeTheWindowIsShown) {
    ScriptedFrames frames;
    frames.promise = uneven;
    frames.drawing = uneven;
    desktop::WindowPlacement placement(frames);
    Window window(small);
    placement.showCentred(window);
    // Placed before any event is handled, so the window never shows anywhere else.
    EXPECT_TRUE(centredWith(frames, window, uneven));
    const QRect placed = window.geometry();
    QTest::qWait(50);
    EXPECT_EQ(window.geometry(), placed) << "moved although its frame was as promised";
    EXPECT_EQ(placement.lastFrame(), uneven);
}

TEST(WindowPlacement, AFrameLearntAfterShowingCentresTheWindowAgainAndTheNextOneAtOnce) {
    ScriptedFrames frames; // promises nothing, like a window manager that does not answer
    desktop::WindowPlacement placement(frames);
    Window first(small);
    placement.showCentred(first);
    EXPECT_TRUE(centredWith(frames, first, QMargins())) << "nothing known of the frame yet";
    EXPECT_EQ(placement.lastFrame(), std::nullopt);

    // A busy window manager takes its time; meanwhile the window stays where it is.
    QTest::qWait(100);
    EXPECT_TRUE(centredWith(frames, first, QMargins()));
    // Then it draws its title bar round the window.
    frames.drawing = titleBarOnly;
    EXPECT_TRUE(becomesCentredWith(frames, first, titleBarOnly));
    EXPECT_EQ(placement.lastFrame(), titleBarOnly);

    // The next window, of another size, goes by the frame learnt from the first one.
    frames.drawing.reset();
    Window second(smaller);
    placement.showCentred(second);
    EXPECT_TRUE(centredWith(frames, second, titleBarOnly));

    // And when its own frame turns out to differ, it is centred again with that one.
    frames.drawing = uneven;
    EXPECT_TRUE(becomesCentredWith(frames, second, uneven));
    EXPECT_EQ(placement.lastFrame(), uneven);
}

TEST(WindowPlacement, APromiseOutweighsTheLastWindowsFrame) {
    ScriptedFrames frames;
    frames.drawing = titleBarOnly;
    desktop::WindowPlacement placement(frames);
    Window first(small);
    placement.showCentred(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return placement.lastFrame().has_value(); }, frameWaitMs));

    frames.promise = uneven;
    frames.drawing.reset();
    Window second(small);
    placement.showCentred(second);
    EXPECT_TRUE(centredWith(frames, second, uneven));
}

TEST(WindowPlacement, AWindowTheWindowManagerGivesAnotherSizeIsCentredAgainForIt) {
    // As KWin does at a fractional ratio: a device pixel off the size asked for, rounded to the
    // resizing steps Qt asks for.
    ScriptedFrames frames;
    frames.promise = uneven;
    frames.drawing = uneven;
    desktop::WindowPlacement placement(frames);
    Window window(small);
    placement.showCentred(window);
    ASSERT_TRUE(centredWith(frames, window, uneven));

    const double ratio = window.devicePixelRatio();
    frames.sizing = QSize(toDevice(small.width(), ratio) - 1, toDevice(small.height(), ratio) + 1);
    EXPECT_TRUE(becomesCentredWith(frames, window, uneven));
}

TEST(WindowPlacement, AnEmptyFrameRoundAWindowWithATitleBarIsAwaitedFurther) {
    // As mutter 48 does: an empty frame told at once, the title bar drawn a busy while later.
    ScriptedFrames frames;
    frames.promise = QMargins();
    frames.drawing = QMargins();
    desktop::WindowPlacement placement(frames);
    Window window(small);
    ASSERT_TRUE(window.windowFlags().testFlag(Qt::WindowTitleHint));
    placement.showCentred(window);
    QTest::qWait(1700);
    EXPECT_EQ(placement.lastFrame(), std::nullopt) << "an empty frame taken for the drawn one";

    frames.drawing = titleBarOnly;
    EXPECT_TRUE(becomesCentredWith(frames, window, titleBarOnly));
    EXPECT_EQ(placement.lastFrame(), titleBarOnly);
}

// A compositing window manager may show a new window without its first drawing (mutter on a busy
// machine does), so once the window manager has had its time, the window is drawn again.
TEST(WindowPlacement, AShownWindowIsDrawnAgainOnceTheWindowManagerHasFramedIt) {
    ScriptedFrames frames;
    frames.promise = titleBarOnly;
    frames.drawing = titleBarOnly;
    desktop::WindowPlacement placement(frames);
    Window window(small);
    placement.showCentred(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.paints > 0; }, frameWaitMs));
    const int firstPaints = window.paints;
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.paints > firstPaints; }, 2 * frameWaitMs))
        << "drawn " << firstPaints << " times as shown, and never again";
}

// A window manager may draw a window's frame once and then draw it again otherwise (a title bar
// at the screen's scale only a moment later, as mutter through XWayland does at scale 2), and
// keeps either the client area or the frame's outer corner in place as it does. The window is
// centred again for the new frame, unless the player has moved it in between.
struct Redraw {
    const char* what;
    bool outerCornerKept;
    QPoint playerMove; // logical pixels, before the frame is drawn again
};

std::ostream& operator<<(std::ostream& out, const Redraw& r) {
    return out << r.what;
}

class FrameDrawnAgain : public testing::TestWithParam<Redraw> {};

TEST_P(FrameDrawnAgain, CentresForTheNewFrameUnlessThePlayerMovedTheWindow) {
    const Redraw& r = GetParam();
    const QMargins tallTitleBar(0, 2 * titleBarOnly.top(), 0, 0);
    ScriptedFrames frames;
    frames.promise = titleBarOnly;
    frames.drawing = titleBarOnly;
    desktop::WindowPlacement placement(frames);
    Window window(small);
    placement.showCentred(window);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return placement.lastFrame() == titleBarOnly; }, frameWaitMs));
    ASSERT_TRUE(centredWith(frames, window, titleBarOnly)) << "drawn as guessed";

    window.move(window.pos() + r.playerMove);
    if (r.outerCornerKept) {
        const double growth = (tallTitleBar.top() - titleBarOnly.top()) / window.devicePixelRatio();
        window.move(window.pos() + QPoint(0, static_cast<int>(std::lround(growth))));
    }
    const QRect before = window.geometry();
    frames.drawing = tallTitleBar;
    if (r.playerMove.isNull()) {
        EXPECT_TRUE(becomesCentredWith(frames, window, tallTitleBar));
    } else {
        QTest::qWait(200);
        EXPECT_EQ(window.geometry(), before) << "pulled back from where the player put it";
    }
    EXPECT_EQ(placement.lastFrame(), tallTitleBar);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameDrawnAgain,
    testing::Values(Redraw{"client area kept", false, {}}, Redraw{"outer corner kept", true, {}},
                    Redraw{"moved by the player", false, {-40, -30}},
                    Redraw{"moved by the player, outer corner kept", true, {-40, -30}}));

// A window manager may report a frame other than the one it draws (KWin 5.27 reports its
// frames in logical pixels where X11 programs scale themselves: half the title bar drawn at
// scale 2), and promise that same frame for the next window. The frame drawn counts: the window
// is centred again for it, and a later window promised the frame misreported opens centred for
// the frame drawn at once, while a promise of another frame stands.
struct Misreport {
    const char* what;
    QMargins reportedAndPromised;
    QMargins drawnInstead;
    QMargins nextPromise;
    QMargins nextCentredFor;
};

std::ostream& operator<<(std::ostream& out, const Misreport& m) {
    return out << m.what;
}

class FrameReportedOtherwise : public testing::TestWithParam<Misreport> {};

TEST_P(FrameReportedOtherwise, TheFrameDrawnCountsForThisWindowAndTheNext) {
    const Misreport& m = GetParam();
    ScriptedFrames frames;
    frames.promise = m.reportedAndPromised;
    frames.report = m.reportedAndPromised;
    frames.drawing = m.drawnInstead;
    desktop::WindowPlacement placement(frames);
    Window first(small);
    placement.showCentred(first);
    EXPECT_TRUE(becomesCentredWith(frames, first, m.drawnInstead));
    EXPECT_EQ(placement.lastFrame(), m.drawnInstead);

    frames.promise = m.nextPromise;
    frames.drawing.reset();
    Window next(smaller);
    placement.showCentred(next);
    // Placed before any event is handled, so it never shows anywhere else.
    EXPECT_TRUE(centredWith(frames, next, m.nextCentredFor));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameReportedOtherwise,
    testing::Values(Misreport{"title bar reported at half its height, promised so again",
                              titleBarOnly, titleBarAt2x, titleBarOnly, titleBarAt2x},
                    Misreport{"every side reported at half, promised so again",
                              QMargins(2, 15, 3, 4), uneven, QMargins(2, 15, 3, 4), uneven},
                    Misreport{"title bar reported at half its height, another frame promised",
                              titleBarOnly, titleBarAt2x, thinBorder, thinBorder}));

} // namespace
