#include "help/module1.h"
#include "support/fake_services.h"
#include "support/fresh_program.h"
#include "support/help_window.h"
#include "support/timer_checks.h"
#include "support/watchdog.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using testing_support::FakeServices;

using testing_support::Leave;
using testing_support::leaveHelpWindow;

TEST(Startup, EitherWayOfClosingTheHelpWindowOpensTheGameAt1000Milliseconds) {
    struct Case {
        Leave how;
        int savedinterval;
    };
    for (const Case c : {Case{Leave::CloseButton, 1000}, Case{Leave::CloseBox, 0}}) {
        SCOPED_TRACE(c.savedinterval);
        FakeServices fake;
        ui::ScopedServices scoped(fake);
        help::Module1 module1;
        leaveHelpWindow(c.how);
        {
            testing_support::Watchdog watchdog("the startup help window to close");
            module1.Main();
        }

        EXPECT_TRUE(module1.form1Exists());
        game::Form1& form = module1.Form1();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.windowTitle(), "Korravane");
        testing_support::expectRunsEvery(form.Timer1, 1000);
        EXPECT_FALSE(form.Timer2.isActive());
        EXPECT_EQ(module1.savedinterval, c.savedinterval);
        EXPECT_EQ(fake.rndCount, 30); // the playfield was built once
        EXPECT_TRUE(form.wall.isLoaded(31));
        EXPECT_EQ(form.lblScore.caption(), "Score");
        EXPECT_EQ(form.lblChances.caption(), "Chances remaining");
        // The help window is gone, not hidden.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            EXPECT_NE(w->windowTitle(), "Help");
        }
    }
}

// The help picture, from the top-left corner of the window, wherever the Close button does not
// cover it. The window is a little smaller than the picture, which it cuts off.
void expectTheHelpPictureFromTheTopLeftCorner(QWidget& help, const QRect& button) {
    if (help.devicePixelRatioF() != 1) {
        return; // at other scales the window draws a copy made for the scale
    }
    const QImage picture =
        QImage(QStringLiteral(HELP_PICTURE)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(350, 400));
    const QImage shown = help.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    QPoint first;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (!button.contains(x, y) && shown.pixel(x, y) != picture.pixel(x, y)) {
                first = differing++ == 0 ? QPoint(x, y) : first;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
}

TEST(Startup, TheHelpWindowComesFirstWithThePictureAndAFocusedCloseButton) {
    const testing_support::FreshProgram fresh;
    FakeServices fake;
    ui::ScopedServices scoped(fake);
    help::Module1 module1;
    bool seen = false;
    leaveHelpWindow(Leave::CloseButton, [&] {
        seen = true;
        // No game window yet, not even a hidden one.
        EXPECT_FALSE(module1.form1Exists());
        EXPECT_EQ(fresh.loadedWindows(), 1);

        QWidget& help = *QApplication::activeModalWidget();
        EXPECT_EQ(help.windowHandle()->transientParent(), nullptr); // a window of its own
        EXPECT_EQ(help.size(), QSize(347, 398));                    // 5205 × 5970 twips
        const QList<QPushButton*> buttons = help.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        QPushButton& close = *buttons.front();
        EXPECT_EQ(close.text(), "Close");
        EXPECT_EQ(close.geometry(), QRect(248, 349, 72, 27)); // 3720, 5235; 1080 × 405 twips
        // The button holds the focus: it takes the keys pressed on the window.
        EXPECT_EQ(help.focusWidget(), &close);
        expectTheHelpPictureFromTheTopLeftCorner(help, close.geometry());

        // Space, pressed on the window, goes to the focused button: the game starts.
        QTest::keyClick(help.windowHandle(), Qt::Key_Space);
        EXPECT_FALSE(help.isVisible());
        EXPECT_EQ(module1.savedinterval, 1000);
    });
    {
        testing_support::Watchdog watchdog("the startup help window to close");
        module1.Main();
    }
    EXPECT_TRUE(seen);
}

} // namespace

namespace {

TEST(Startup, ClosingTheGameWindowByItsCloseBoxEndsTheProgramWithStatusZero) {
    const testing_support::FreshProgram fresh;
    FakeServices fake;
    ui::ScopedServices scoped(fake);
    help::Module1 module1;
    testing_support::Watchdog watchdog("the program to end when its last window closes");
    leaveHelpWindow(Leave::CloseButton);
    module1.Main();
    game::Form1& form = module1.Form1();
    QTimer::singleShot(0, &form, [&form] { form.close(); });

    EXPECT_EQ(QApplication::exec(), 0); // returns once no window is left
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(fake.rndCount, 30); // no tick ran: the close box runs no handler of the game
    EXPECT_EQ(fresh.loadedWindows(), 0);
}

} // namespace
