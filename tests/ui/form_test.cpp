/*
 * Tests the window layer behind the game's forms: client size in twips, key-downs as virtual-key
 * codes with a modifier mask, the close box during a modal showing, the program's count of loaded
 * windows, when a Timer runs, and loading copies in a ControlArray. RecordingForm stands in for a
 * game window and records its Form_Load and Form_KeyDown calls. showModal returns only once its
 * window unloads, so the tests that use it queue their closes on a zero-delay timer beforehand;
 * those closes then run inside the modal loop.
 */
#include "support/fake_services.h"
#include "support/fresh_program.h"
#include "support/timer_checks.h"
#include "support/watchdog.h"
#include "ui/control_array.h"
#include "ui/form.h"
#include "ui/frame.h"
#include "ui/keys.h"
#include "ui/timer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A window that records the key-down calls it gets.
class RecordingForm final : public ui::Form {
public:
    // At 15 twips to a pixel, 1500 x 750 twips gives the 100 x 50 client size checked below.
    RecordingForm() : ui::Form("Recording", 1500, 750) {}
    // Each key-down as its virtual-key code and Shift mask, in the order they arrive.
    std::vector<std::pair<int, int>> keys;
    int loads = 0;

protected:
    // Counts the Form_Load runs, so a test can show that showModal does not load an already loaded
    // window a second time.
    void Form_Load() override { ++loads; }
    void Form_KeyDown(ui::Integer& KeyCode, ui::Integer& Shift) override {
        keys.emplace_back(KeyCode.value(), Shift.value());
    }
};

TEST(Form, HasAFixedClientSizeInTwipsACloseBoxAndNoMinimiseOrMaximise) {
    RecordingForm form;
    EXPECT_EQ(form.size(), QSize(100, 50));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST(Form, DeliversKeyDownsWithVirtualKeyCodesAndTheModifierState) {
    RecordingForm form;
    form.show();
    QTest::keyClick(&form, Qt::Key_Left);
    QTest::keyClick(&form, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(&form, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&form, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(&form, Qt::Key_F1);
    QTest::keyClick(&form, Qt::Key_A);
    QTest::keyClick(&form, Qt::Key_Tab);
    QTest::keyClick(&form, Qt::Key_5, Qt::KeypadModifier); // NumLock on
    QTest::keyPress(&form, Qt::Key_Right, Qt::NoModifier);
    QTest::keyPress(&form, Qt::Key_Right, Qt::NoModifier); // auto-repeat: a second key-down
    // A modifier key is a key of its own: pressing it is a key-down too.
    const std::vector<std::pair<int, int>> expected = {
        {37, 0},  {16, 1}, {38, 1}, {17, 2},  {39, 2}, {18, 4}, {40, 4},
        {112, 0}, {65, 0}, {9, 0},  {101, 0}, {39, 0}, {39, 0}};
    // A modifier's own key-down already carries its bit: Shift gives {16, 1} before Up's {38, 1}.
    // The mask is 1 for Shift, 2 for Control and 4 for Alt. Keypad 5 with NumLock on gives 101,
    // not the main row's 53.
    EXPECT_EQ(form.keys, expected);
}

TEST(Form, CloseBoxUnloadsWithoutRunningAnyHandlerAndEndsAModalShowing) {
    RecordingForm form;
    // Loaded beforehand, so the single load counted comes from this call.
    form.load();
    // Queued before showModal blocks, so it runs inside the modal loop; nothing else ends that
    // loop.
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    {
        testing_support::Watchdog watchdog("the modal showing to end at the close box");
        form.showModal(); // returns only once unloaded
    }
    EXPECT_FALSE(form.isLoaded());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.loads, 1);
    EXPECT_TRUE(form.keys.empty());
}

TEST(Form, RefusesToCloseWhileAModalWindowIsOpen) {
    RecordingForm game;
    RecordingForm help;
    game.show();
    bool stayed = false;
    // Queued for help, so it runs inside help's modal loop while game is shown beneath it.
    QTimer::singleShot(0, &help, [&] {
        game.close(); // as a compositor's close box asks it
        stayed = game.isLoaded() && game.isVisible();
        help.close();
    });
    {
        testing_support::Watchdog watchdog("the modal showing to end at its close box");
        help.showModal();
    }
    EXPECT_TRUE(stayed);
    // With the modal window gone, the same close now unloads the game window.
    game.close();
    EXPECT_FALSE(game.isLoaded());
}

TEST(Form, CountsItselfInTheProgramWhileLoaded) {
    const testing_support::FreshProgram fresh;
    {
        RecordingForm a;
        RecordingForm b;
        // Constructed windows already count as loaded, without any call to load.
        EXPECT_EQ(fresh.loadedWindows(), 2);
        a.unload();
        EXPECT_EQ(fresh.loadedWindows(), 1);
    }
    // Destroying b at the end of the block takes it out of the count as well.
    EXPECT_EQ(fresh.loadedWindows(), 0);
}

TEST(Timer, RunsAtANonZeroIntervalStopsAtZeroAndIsNeverArmedWithoutAHandler) {
    ui::Timer timer(1000);
    timer.setInterval(500);
    // Setting an interval alone does not arm the timer.
    EXPECT_FALSE(timer.isActive()); // no handler yet
    int ticks = 0;
    timer.onTimer([&ticks] { ++ticks; });
    testing_support::expectRunsEvery(timer, 500);
    // An interval of 0 stops the timer and a later nonzero one restarts it. The list ends on 1, so
    // ticks keep coming during the wait below.
    for (const int interval : {1000, 900, 0, 4, 0, 1}) {
        SCOPED_TRACE(interval);
        timer.setInterval(interval);
        testing_support::expectRunsEvery(timer, interval);
    }
    EXPECT_TRUE(QTest::qWaitFor([&ticks] { return ticks >= 2; }, 5000));
}

TEST(ControlArray, LoadsInvisibleCopiesOfElementZeroInFrontOfTheOthers) {
    QWidget window;
    ui::Frame& frame = *new ui::Frame(window, 0, 0, 7000, 5175, Qt::gray);
    ui::Shape::Design design;
    design.left = 30;
    design.width = 465;
    design.height = 2970;
    design.fillColor = 255;
    design.fillStyle = ui::FillStyle::HorizontalLine;
    design.outlined = true;
    ui::Shape& first = frame.add<ui::Shape>(design);
    ui::Shape& box = frame.add<ui::Shape>(ui::Shape::Design{});
    ui::ControlArray wall(frame, first);

    // Loading index 5 copies element 0's design. The indexes in between stay unloaded, as
    // isLoaded(4) shows.
    wall.load(5);
    const ui::Shape& copy = wall(5);
    EXPECT_FALSE(copy.visible());
    EXPECT_EQ(copy.left(), 30);
    EXPECT_EQ(copy.width(), 465);
    EXPECT_EQ(copy.height(), 2970);
    EXPECT_EQ(copy.fillColor(), 255);
    EXPECT_EQ(copy.fillStyle(), ui::FillStyle::HorizontalLine);
    EXPECT_TRUE(copy.outlined());
    EXPECT_TRUE(wall.isLoaded(5));
    EXPECT_FALSE(wall.isLoaded(4));

    // The last entry of zOrder is the frontmost control.
    box.bringToFront();
    EXPECT_EQ(frame.zOrder().back(), &box);
    wall(5).bringToFront();
    EXPECT_EQ(frame.zOrder().back(), &wall(5));
}

} // namespace
