// The desktop keeps the window the player has to deal with in front, with the keyboard: a
// minimised window comes straight back (on Wayland, one that stays undrawn without the keyboard),
// and a modal window takes the keyboard back from a window it blocks.
#include "desktop/desktop.h"
#include "desktop/in_front.h"
#include "support/watchdog.h"
#include "ui/desktop.h"
#include "ui/form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <private/qwindow_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

TEST(Form, ComesStraightBackAndTakesTheKeysWhenTheWindowManagerMinimisesIt) {
    desktop::Desktop desktop;
    const ui::ScopedDesktop inPlace(desktop);
    ui::Form other("Other", 1500, 750);
    other.show();
    ui::Form form("Recording", 1500, 750);
    form.show();
    form.setWindowState(Qt::WindowMinimized); // what a minimise button or a taskbar does
    other.activateWindow();                   // the window manager hands the keyboard on
    EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.isMinimized(); }, 1000));
    EXPECT_TRUE(form.isVisible());
    // The next key press reaches it again.
    EXPECT_TRUE(QTest::qWaitFor(
        [&form] { return QGuiApplication::focusWindow() == form.windowHandle(); }, 1000));

    // An unloaded window stays as it was left.
    form.unload();
    form.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isMinimized());
}

// Notes whether a window has been activated.
class ActivationSeen final : public QObject {
public:
    explicit ActivationSeen(QWidget& window) { window.installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        seen = seen || event->type() == QEvent::WindowActivate;
        return false;
    }
};

TEST(Form, AModalWindowTakesTheKeyboardBackFromAWindowItBlocks) {
    desktop::Desktop desktop;
    const ui::ScopedDesktop inPlace(desktop);
    ui::Form game("Game", 1500, 750);
    game.show();
    ui::Form help("Help", 1500, 750);
    ActivationSeen gameActivated(game);
    bool tookItBack = false;
    QTimer::singleShot(0, &help, [&] {
        // Once the help window has the keyboard and whatever its showing set going has run,
        // the player brings the game window to the front.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QGuiApplication::focusWindow() == help.windowHandle(); }, 1000));
        QCoreApplication::processEvents();
        gameActivated.seen = false;
        game.activateWindow();
        tookItBack = QTest::qWaitFor(
            [&] {
                return gameActivated.seen && QGuiApplication::focusWindow() == help.windowHandle();
            },
            1000);
        help.close();
    });
    {
        testing_support::Watchdog watchdog("the modal showing to end at its close box");
        help.showModal();
    }
    EXPECT_TRUE(gameActivated.seen);
    EXPECT_TRUE(tookItBack);
}

// What a Wayland compositor tells Qt of a window it stops drawing, minimised or covered: the
// QWindow is no longer exposed. Qt's offscreen platform never says so of a shown window, so the
// test says it in its place.
void stopDrawing(QWindow& handle) {
    QWindowPrivate::get(&handle)->exposed = false;
    QExposeEvent unexposed{QRegion()};
    QCoreApplication::sendEvent(&handle, &unexposed);
}

void drawAgain(QWindow& handle) {
    QWindowSystemInterface::handleExposeEvent(&handle, QRect(QPoint(), handle.size()));
    QWindowSystemInterface::flushWindowSystemEvents();
}

// Counts the times a window is shown afresh: hidden, then shown again.
class ShownAfresh final : public QObject {
public:
    explicit ShownAfresh(QWidget& window) : window_(window) { window.installEventFilter(this); }
    int times() const { return window_.isVisible() ? hides_ : hides_ - 1; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        hides_ += event->type() == QEvent::Hide ? 1 : 0;
        return false;
    }

private:
    QWidget& window_;
    int hides_ = 0;
};

// Long enough for a window left undrawn to count as minimised: a second.
void waitPastTheSecond() {
    QTest::qWait(2000);
}

// Where the keyboard is while the game window goes undrawn.
enum class Keyboard { OutsideTheProgram, InTheGameWindow, InTheHelpWindow };

// The game window and the help window, shown, with the desktop watching the game window for a
// minimise the window system does not tell of, as it does on Wayland.
struct UntoldMinimise {
    desktop::InFront inFront{true};
    ui::Form game{"Korravane", 1500, 750};
    ui::Form help{"Help", 1500, 750};
    ShownAfresh gameShownAfresh{game};

    UntoldMinimise() {
        help.show();
        game.show();
        inFront.watchForUnseenMinimise(game);
    }

    void putTheKeyboard(Keyboard where) {
        if (where == Keyboard::OutsideTheProgram) {
            // Qt 6.7 renamed the call.
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
            QWindowSystemInterface::handleFocusWindowChanged(nullptr);
#else
            QWindowSystemInterface::handleWindowActivated(nullptr);
#endif
            QWindowSystemInterface::flushWindowSystemEvents();
        } else {
            QWidget& window = where == Keyboard::InTheGameWindow ? game : help;
            window.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        }
    }

    bool awaitShownAfresh() {
        return QTest::qWaitFor(
            [this] {
                return gameShownAfresh.times() == 1 && QApplication::activeWindow() == &game;
            },
            5000);
    }
};

TEST(Form, OnWaylandComesBackWhenItStaysUndrawnWithoutTheKeyboardButNotWhenCovered) {
    const struct {
        const char* what;
        Keyboard keyboard;
        bool drawnAgain;
        bool shownAfresh;
    } cases[] = {
        {"minimised: undrawn, and the keyboard gone from the program", Keyboard::OutsideTheProgram,
         false, true},
        {"covered by the help window, which has the keyboard", Keyboard::InTheHelpWindow, false,
         false},
        {"kept too busy to draw, as in a crash's pause", Keyboard::InTheGameWindow, false, false},
        {"drawn again within the second", Keyboard::OutsideTheProgram, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UntoldMinimise windows;
        windows.putTheKeyboard(c.keyboard);
        stopDrawing(*windows.game.windowHandle());
        if (c.drawnAgain) {
            drawAgain(*windows.game.windowHandle());
        }
        if (c.shownAfresh) {
            EXPECT_TRUE(windows.awaitShownAfresh()) << "in front, with the keyboard";
        } else {
            waitPastTheSecond();
            EXPECT_EQ(windows.gameShownAfresh.times(), 0);
        }
    }
}

TEST(Form, OnWaylandACoveredWindowComesBackOnceTheKeyboardLeavesTheProgram) {
    UntoldMinimise windows;
    windows.putTheKeyboard(Keyboard::InTheHelpWindow);
    stopDrawing(*windows.game.windowHandle());
    waitPastTheSecond();
    ASSERT_EQ(windows.gameShownAfresh.times(), 0) << "covered, not minimised";

    windows.putTheKeyboard(Keyboard::OutsideTheProgram); // the player minimised both
    EXPECT_TRUE(windows.awaitShownAfresh());
}

} // namespace
