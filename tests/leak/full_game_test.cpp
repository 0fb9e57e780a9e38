// A whole game from start-up to the game-over message, run under LeakSanitizer: when every
// window is gone, nothing the program allocated may be left.
#include "help/module1.h"
#include "support/fake_services.h"
#include "support/game_fixture.h"
#include "support/help_window.h"
#include "support/watchdog.h"
#include "ui/keys.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using testing_support::FakeServices;
using testing_support::ProgramEnded;

using testing_support::press;

TEST(FullGame, FromStartUpToGameOver) {
    FakeServices fake;
    ui::ScopedServices scoped(fake);
    auto module1 = std::make_unique<help::Module1>();
    testing_support::leaveHelpWindow(testing_support::Leave::CloseButton);
    {
        testing_support::Watchdog watchdog("the startup help window to close");
        module1->Main();
    }
    game::Form1& form = module1->Form1();

    int ticks = 0;
    try {
        for (; ticks < 10000; ++ticks) {
            press(form, ui::vbKeyRight);
            press(form, ui::vbKeyUp);
            if (ticks == 3) {
                testing_support::leaveHelpWindow(testing_support::Leave::CloseButton);
                testing_support::Watchdog watchdog("the help window opened by F1 to close");
                press(form, ui::vbKeyF1);
            }
            form.Timer1_Timer();
        }
        FAIL() << "the game did not end";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(fake.messages.size(), 1U);
    EXPECT_GT(ticks, 6);
    module1.reset();
    QApplication::processEvents(); // lets deferred deletions run before the leak check
}

} // namespace
