#include "help/module1.h"
#include "support/fake_services.h"
#include "support/help_window.h"
#include "support/timer_checks.h"
#include "support/watchdog.h"

#include <QApplication>
#include <QTimer>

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

} // namespace

namespace {

TEST(Startup, ClosingTheGameWindowByItsCloseBoxEndsTheProgramWithStatusZero) {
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
    EXPECT_EQ(ui::Form::loadedCount(), 0);
}

} // namespace
