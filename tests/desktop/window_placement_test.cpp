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

// How far the middle of the window, frame and all, lies from the middle of the available area,
// in device pixels, with the client area's corner at the given logical place. The toolkit puts
// a logical coordinate on the device pixel nearest to it times the ratio.
QPointF deviceOffCentre(const desktop::ScreenArea& screen, const QPoint& client, const QSize& size,
                        const QMargins& frame) {
    const double ratio = screen.devicePixelRatio;
    const auto device = [ratio](int logical) { return std::lround(logical * ratio); };
    const double left = device(client.x() - screen.whole.left()) - frame.left();
    const double top = device(client.y() - screen.whole.top()) - frame.top();
    const double width = device(size.width()) + frame.left() + frame.right();
    const double height = device(size.height()) + frame.top() + frame.bottom();
    const QRectF available((screen.available.left() - screen.whole.left()) * ratio,
                           (screen.available.top() - screen.whole.top()) * ratio,
                           screen.available.width() * ratio, screen.available.height() * ratio);
    return {left + width / 2 - available.center().x(), top + height / 2 - available.center().y()};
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

TEST_P(CentredClientPosition, CentresTheFrameToTheDevicePixel) {
    const Case& c = GetParam();
    const desktop::ScreenArea screen{wholeScreen, c.available, c.ratio};
    const QPoint placed = desktop::centredClientPosition(screen, c.client, c.frame);
    const QPointF off = deviceOffCentre(screen, placed, c.client, c.frame);
    // Half a pixel is what an odd size costs at 1x; at a larger ratio only every ratio-th device
    // pixel can be reached, and the nearest one is at most a pixel away.
    const double allowed = c.ratio == 1.0 ? 0.5 : 1.0;
    EXPECT_LE(std::abs(off.x()), allowed) << "placed at " << placed.x() << ", " << placed.y();
    EXPECT_LE(std::abs(off.y()), allowed) << "placed at " << placed.x() << ", " << placed.y();

    // And no other logical place would land nearer the middle.
    for (const QPoint step : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
        const QPointF other = deviceOffCentre(screen, placed + step, c.client, c.frame);
        EXPECT_LE(std::abs(off.x()), std::abs(other.x()) + 1e-9);
        EXPECT_LE(std::abs(off.y()), std::abs(other.y()) + 1e-9);
    }
}

// Frames as window managers draw them (device pixels: left, top, right, bottom): a title bar
// only, a thin border with a title bar, and one uneven on every side.
const QMargins titleBarOnly(0, 37, 0, 0);
const QMargins thinBorder(1, 22, 1, 1);
const QMargins uneven(4, 30, 6, 8);
const QRect panels = wholeScreen.adjusted(120, 60, 0, -30);

INSTANTIATE_TEST_SUITE_P(
    Frames, CentredClientPosition,
    testing::Values(
        Case{"no frame", 1.0, {347, 398}, {}, wholeScreen},
        Case{"title bar only", 1.0, {487, 490}, titleBarOnly, wholeScreen},
        Case{"uneven frame", 1.0, {347, 398}, uneven, wholeScreen},
        Case{"uneven frame, panels", 1.0, {487, 490}, uneven, panels},
        Case{"title bar only at 2x", 2.0, {347, 398}, titleBarOnly, wholeScreen},
        Case{"title bar only at 2x, odd height", 2.0, {490, 173}, titleBarOnly, wholeScreen},
        Case{"thin border at 2x", 2.0, {487, 490}, thinBorder, wholeScreen},
        Case{"uneven frame at 2x, panels", 2.0, {347, 398}, uneven, panels},
        Case{"title bar only at 1.5x", 1.5, {347, 398}, titleBarOnly, wholeScreen},
        Case{"thin border at 1.5x", 1.5, {487, 490}, thinBorder, wholeScreen},
        Case{"uneven frame at 1.5x, panels", 1.5, {487, 490}, uneven, panels},
        Case{"uneven frame at 1.25x", 1.25, {173, 398}, uneven, wholeScreen}));

// A window manager whose frames the test decides: the one it promises before a window is shown,
// and the one it draws once the window is shown (nothing until the test says).
class ScriptedFrames final : public desktop::FrameSource {
public:
    std::optional<QMargins> promise;
    std::optional<QMargins> drawing;
    int promisesAsked = 0;

    std::optional<QMargins> promised(QWidget& /*window*/) override {
        ++promisesAsked;
        return promise;
    }
    std::optional<QMargins> drawn(QWidget& /*window*/) override { return drawing; }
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

// Whether the window, with the given frame round it, lies centred to the device pixel.
testing::AssertionResult centredWith(const QWidget& window, const QMargins& frame) {
    const desktop::ScreenArea screen = primaryScreen();
    // The client area's corner: pos() would be the corner of the toolkit's own idea of a frame.
    const QPoint client = window.geometry().topLeft();
    const QPointF off = deviceOffCentre(screen, client, window.size(), frame);
    if (std::abs(off.x()) <= 1.0 && std::abs(off.y()) <= 1.0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "the window at " << client.x() << ", " << client.y() << " (device pixel ratio "
           << screen.devicePixelRatio << ") is " << off.x() << ", " << off.y()
           << " device pixels off the middle with the frame " << frame.left() << ", " << frame.top()
           << ", " << frame.right() << ", " << frame.bottom();
}

constexpr int frameWaitMs = 2000;

// Whether the window comes to lie centred with the given frame within the frame's wait.
testing::AssertionResult becomesCentredWith(const QWidget& window, const QMargins& frame) {
    if (QTest::qWaitFor([&] { return centredWith(window, frame); }, frameWaitMs)) {
        return testing::AssertionSuccess();
    }
    return centredWith(window, frame);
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
    EXPECT_TRUE(centredWith(window, uneven));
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
    EXPECT_TRUE(centredWith(first, QMargins())) << "nothing known of the frame yet";
    EXPECT_EQ(placement.lastFrame(), std::nullopt);

    // A busy window manager takes its time; meanwhile the window stays where it is.
    QTest::qWait(100);
    EXPECT_TRUE(centredWith(first, QMargins()));
    // Then it draws its title bar round the window.
    frames.drawing = titleBarOnly;
    EXPECT_TRUE(becomesCentredWith(first, titleBarOnly));
    EXPECT_EQ(placement.lastFrame(), titleBarOnly);

    // The next window, of another size, goes by the frame learnt from the first one.
    frames.drawing.reset();
    Window second(smaller);
    placement.showCentred(second);
    EXPECT_TRUE(centredWith(second, titleBarOnly));

    // And when its own frame turns out to differ, it is centred again with that one.
    frames.drawing = uneven;
    EXPECT_TRUE(becomesCentredWith(second, uneven));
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
    EXPECT_TRUE(centredWith(second, uneven));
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
    EXPECT_TRUE(becomesCentredWith(window, titleBarOnly));
    EXPECT_EQ(placement.lastFrame(), titleBarOnly);
}

// A compositing window manager may show a new window without its first drawing (mutter on a busy
// machine did), so once the window manager has had its time, the window is drawn again.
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
    ASSERT_TRUE(centredWith(window, titleBarOnly)) << "drawn as guessed";

    window.move(window.pos() + r.playerMove);
    if (r.outerCornerKept) {
        const double growth = (tallTitleBar.top() - titleBarOnly.top()) / window.devicePixelRatio();
        window.move(window.pos() + QPoint(0, static_cast<int>(std::lround(growth))));
    }
    const QRect before = window.geometry();
    frames.drawing = tallTitleBar;
    if (r.playerMove.isNull()) {
        EXPECT_TRUE(becomesCentredWith(window, tallTitleBar));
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

} // namespace
