#include "help/module1.h"
#include "support/fake_services.h"
#include "support/help_window.h"
#include "support/timer_checks.h"
#include "support/watchdog.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using testing_support::Call;
using testing_support::FakeServices;

using testing_support::Leave;
using testing_support::leaveHelpWindow;

bool helpWindowOpen() {
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() == "Help") {
            return true;
        }
    }
    return false;
}

// The whole program from its start on fake services: the startup help window, then the game
// window, driven by key presses that reach it through the window system.
class Program {
public:
    game::Form1& start(Leave how) {
        leaveHelpWindow(how);
        testing_support::Watchdog watchdog("the startup help window to close");
        module1.Main();
        return module1.Form1();
    }
    game::Form1& form() { return module1.Form1(); }
    void press(Qt::Key key) { QTest::keyClick(form().windowHandle(), key); }

    // A step forward past the next threshold.
    void earnExtraChance() {
        form().score = form().nextbonus;
        form().wall(18).setTop(5000);
        press(Qt::Key_Right);
    }

    // F1, then leaves the help window as asked. While the window is open the game takes no
    // key; whichever way it closes, nothing but the tick interval has changed.
    void pause(Leave how) {
        const float boxTop = form().myself.top();
        const int score = form().score.value();
        const int chances = form().chances.value();
        const std::size_t callsBefore = fake.calls.size();
        bool wasOpen = false;
        leaveHelpWindow(how, [&] {
            wasOpen = true;
            // A window of its own, as at start-up: no desktop attaches it to the game window.
            const QWidget& help = *QApplication::activeModalWidget();
            EXPECT_EQ(help.windowHandle()->transientParent(), nullptr);
            EXPECT_EQ(help.windowType(), Qt::Window);
            EXPECT_EQ(help.windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(form().Timer1.interval(), 0);
            EXPECT_FALSE(form().Timer1.isActive());
            press(Qt::Key_Down);
            press(Qt::Key_Right);
            EXPECT_EQ(form().myself.top(), boxTop);
            EXPECT_EQ(form().score, score);
        });
        {
            testing_support::Watchdog watchdog("the help window opened by F1 to close");
            press(Qt::Key_F1);
        }
        EXPECT_TRUE(wasOpen);
        EXPECT_FALSE(helpWindowOpen());
        EXPECT_EQ(form().myself.top(), boxTop);
        EXPECT_EQ(form().score, score);
        EXPECT_EQ(form().chances, chances);
        // The playfield was not built again: every number drawn since came right after a
        // reseeding, as a tick draws it (at 4 ms a tick can run before the help window's modal
        // loop has returned).
        for (std::size_t i = callsBefore; i < fake.calls.size(); ++i) {
            if (fake.calls[i] == Call::Rnd) {
                EXPECT_EQ(fake.calls[i - 1], Call::Randomize) << "call " << i;
            }
        }
        EXPECT_EQ(form().boundary.zOrder().back(), &form().myself);
    }

    FakeServices fake;
    ui::ScopedServices scoped{fake};
    help::Module1 module1;
};

TEST(Resume, HowTheHelpWindowClosesDecidesTheSpeedOfTheTick) {
    struct Case {
        const char* name;
        Leave startup;
        int extraChances; // earned before the first pause
        std::vector<Leave> pauses;
        int interval;
        int savedinterval;
    };
    const Case cases[] = {
        {"startup, Close", Leave::CloseButton, 0, {}, 1000, 1000},
        {"startup, close box", Leave::CloseBox, 0, {}, 1000, 0},
        {"pause at 900 ms, Close", Leave::CloseButton, 1, {Leave::CloseButton}, 900, 900},
        {"pause at 4 ms, Close", Leave::CloseButton, 50, {Leave::CloseButton}, 4, 4},
        {"pause at 900 ms, close box", Leave::CloseButton, 1, {Leave::CloseBox}, 0, 900},
        {"stopped, then F1 and Close",
         Leave::CloseButton,
         1,
         {Leave::CloseBox, Leave::CloseButton},
         1000,
         1000},
        {"stopped, then F1 and close box",
         Leave::CloseButton,
         1,
         {Leave::CloseBox, Leave::CloseBox},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        game::Form1& form = program.start(c.startup);
        for (int i = 0; i < c.extraChances; ++i) {
            program.earnExtraChance();
        }
        for (const Leave how : c.pauses) {
            program.pause(how);
        }
        testing_support::expectRunsEvery(form.Timer1, c.interval);
        EXPECT_EQ(program.module1.savedinterval, c.savedinterval);
        EXPECT_EQ(form.chances, 6 + c.extraChances);
        EXPECT_FALSE(form.Timer2.isActive());
    }
}

class PauseResume : public ::testing::Test, protected Program {};

TEST_F(PauseResume, AfterTheCloseBoxTheCeilingStandsStillWhileTheKeysWork) {
    start(Leave::CloseButton);
    pause(Leave::CloseBox);
    // Stopped, not merely slow: no timer is armed, so the ceiling cannot move.
    testing_support::expectRunsEvery(form().Timer1, 0);

    const float boxTop = form().myself.top();
    press(Qt::Key_Down);
    EXPECT_EQ(form().myself.top(), boxTop + 200);

    // An extra chance earned now leaves the tick stopped: 0 × 0.9 is 0.
    earnExtraChance();
    EXPECT_EQ(form().chances, 7);
    EXPECT_EQ(form().nextbonus, 20000);
    EXPECT_EQ(fake.beeps, 1);
    EXPECT_EQ(form().Timer1.interval(), 0);
    EXPECT_FALSE(form().Timer1.isActive());
}

TEST_F(PauseResume, F1DuringACrashHoldsTheCrashUntilTheHelpWindowCloses) {
    start(Leave::CloseButton);
    earnExtraChance();
    form().chances = 3;
    form().wall(2).setHeight(2000);
    form().myself.setTop(1999);
    fake.duringDoEvents.push_back([this] {
        leaveHelpWindow(Leave::CloseButton, [this] {
            EXPECT_EQ(form().chances, 3);
            EXPECT_EQ(form().myself.fillColor(), 255);
            EXPECT_TRUE(fake.sleeps.empty());
        });
        press(Qt::Key_F1);
    });

    {
        testing_support::Watchdog watchdog("the help window opened inside the crash to close");
        form().Timer1_Timer();
    }

    testing_support::expectRunsEvery(form().Timer1, 900);
    EXPECT_EQ(form().chances, 2);
    EXPECT_EQ(form().myself.top(), 4745);
    EXPECT_EQ(form().myself.fillColor(), 65535);
    EXPECT_EQ(fake.sleeps, std::vector<int>{250});
}

} // namespace
