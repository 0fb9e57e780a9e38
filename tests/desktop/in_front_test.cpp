// The desktop keeps the window the player has to deal with in front, with the keyboard: a
// minimised window comes straight back, and a modal window takes the keyboard back from a window
// it blocks.
#include "desktop/desktop.h"
#include "support/watchdog.h"
#include "ui/desktop.h"
#include "ui/form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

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

} // namespace
