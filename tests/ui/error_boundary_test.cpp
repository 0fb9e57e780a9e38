#include "support/fake_services.h"
#include "support/watchdog.h"
#include "ui/call_program.h"
#include "ui/control_array.h"
#include "ui/form.h"
#include "ui/frame.h"
#include "ui/program.h"
#include "ui/timer.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using testing_support::FakeServices;
using testing_support::ProgramEnded;

// Runs code through the error boundary with services that print what they recorded and then
// really end the process.
template <class Code>
void runGuarded(Code code) {
    FakeServices fake;
    fake.endForReal = true;
    ui::ScopedServices scoped(fake);
    ui::callProgram(code);
    std::exit(0); // not reached when the boundary ends the process
}

struct ArrayOnAFrame {
    QWidget window;
    ui::Frame& frame = *new ui::Frame(window, 0, 0, 1500, 1500, Qt::gray);
    ui::ControlArray wall{frame, frame.add<ui::Shape>(ui::Shape::Design{})};
};

TEST(ErrorBoundaryDeathTest, ReportsEachRunTimeErrorAndEndsWithAFailureStatus) {
    struct Case {
        const char* name;
        void (*code)();
        const char* report;
    };
    const Case cases[] = {
        {"element loaded twice",
         [] {
             ArrayOnAFrame a;
             a.wall.load(1);
             a.wall.load(1);
         },
         "Run-time error 4: Control array element already loaded"},
        {"element not loaded",
         [] {
             ArrayOnAFrame a;
             a.wall(2);
         },
         "Run-time error 3: Control array element not loaded"},
        {"index beyond 16 bits",
         [] {
             ArrayOnAFrame a;
             a.wall.load(40000);
         },
         "Run-time error 1: Overflow"},
        {"8-bit overflow", [] { ui::Byte(255) + 1; }, "Run-time error 1: Overflow"},
        {"coordinate not finite", [] { ui::single(1e300 * 1e300); },
         "Run-time error 2: Floating-point error"},
        {"negative timer interval", [] { ui::Timer(1000).setInterval(-1); },
         "Run-time error 5: Invalid property value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The player reads it in a message box; standard error carries the same line.
        const std::string expected = std::string("korravane: ") + c.report +
                                     "\n(.|\n)*message \\[critical\\] Korravane: .*\n.*" + c.report;
        EXPECT_EXIT(runGuarded(c.code), testing::ExitedWithCode(1), expected);
    }
}

// The runtime knows no program's name: the report is made in the name of the program in place.
TEST(ErrorBoundaryDeathTest, ReportsInTheNameOfTheProgramInPlace) {
    const auto overflowInAnotherProgram = [] {
        ui::Program other({"Other", "other-program", "org.example.other", "Other stopped."});
        const ui::ScopedProgram inPlace(other);
        runGuarded([] { ui::Byte(255) + 1; });
    };
    EXPECT_EXIT(overflowInAnotherProgram(), testing::ExitedWithCode(1),
                "other-program: Run-time error 1: Overflow\n(.|\n)*"
                "message \\[critical\\] Other: Other stopped\\.\n\nRun-time error 1: Overflow");
}

TEST(ErrorBoundaryDeathTest, AnErrorInATimerHandlerStopsAtTheBoundaryNotInTheEventLoop) {
    const auto tickThatOverflows = [] {
        FakeServices fake;
        fake.endForReal = true;
        ui::ScopedServices scoped(fake);
        ui::Timer timer(1);
        timer.onTimer([] { ui::Long::max() + 1; });
        testing_support::Watchdog watchdog("the error to end the process");
        QCoreApplication::exec();
    };
    EXPECT_EXIT(tickThatOverflows(), testing::ExitedWithCode(1), "Run-time error 1: Overflow");
}

// A window that counts the key-downs it gets.
class CountingKeys final : public ui::Form {
public:
    CountingKeys() : ui::Form("Keys", 1500, 1500) {}
    int keys = 0;

protected:
    void Form_KeyDown(ui::Integer& /*KeyCode*/, ui::Integer& /*Shift*/) override { ++keys; }
};

TEST(ErrorReport, StopsEveryTimerAndRunsNoProgramCodeWhileItIsOpen) {
    FakeServices fake;
    ui::ScopedServices scoped(fake);
    int ticks = 0;
    ui::Timer tick(1);
    tick.onTimer([&ticks] { ++ticks; });
    ui::Timer slow(1000);
    slow.onTimer([] {});
    CountingKeys window;
    window.show();
    bool reported = false;
    bool ranBehindTheReport = false;
    fake.duringMessageBox.push_back([&] {
        reported = true;
        EXPECT_FALSE(tick.isActive());
        EXPECT_FALSE(slow.isActive());
        // A key and any other call of the program that comes now are dropped.
        QTest::keyClick(&window, Qt::Key_Right);
        ui::callProgram([&] { ranBehindTheReport = true; });
    });

    try {
        ui::callProgram([] { ui::Integer::max() + 1; });
        ADD_FAILURE() << "the program went on after the error";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, 1);
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(window.keys, 0);
    EXPECT_FALSE(ranBehindTheReport);
    EXPECT_EQ(tick.interval(), 1); // stopped, its Interval untouched
}

// A window may first be named outside any handler (the game window, when the help window is
// left by its close box): its load handler has a boundary of its own.
class LoadThatOverflows final : public ui::Form {
public:
    LoadThatOverflows() : ui::Form("Load", 1500, 1500) {}

protected:
    void Form_Load() override { ui::Integer::max() + 1; }
};

TEST(ErrorBoundaryDeathTest, AnErrorInALoadHandlerIsReportedThere) {
    const auto loadThatOverflows = [] {
        FakeServices fake;
        fake.endForReal = true;
        ui::ScopedServices scoped(fake);
        LoadThatOverflows form;
        form.load();
        std::exit(0);
    };
    EXPECT_EXIT(loadThatOverflows(), testing::ExitedWithCode(1), "Run-time error 1: Overflow");
}

} // namespace
