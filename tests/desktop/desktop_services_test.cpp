// The desktop's own services where the game relies on them: DoEvents paints the red box and
// handles the key presses that are waiting, Sleep really pauses and paints nothing, and the
// message box is the one the player should see. The game runs on the real services here; only
// End is kept from ending the test program.
#include "desktop/desktop.h"
#include "help/module1.h"
#include "support/fake_services.h"
#include "support/help_window.h"
#include "support/watchdog.h"
#include "ui/desktop.h"
#include "ui/desktop_services.h"
#include "ui/run_time_error.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

using testing_support::Leave;
using testing_support::leaveHelpWindow;
using testing_support::ProgramEnded;
using testing_support::Watchdog;

using namespace std::chrono_literals;

const QRgb red = qRgb(255, 0, 0);
const QRgb yellow = qRgb(255, 255, 0);

// The desktop's services, except that End throws ProgramEnded instead of ending the process.
// Each sleep is timed, and a test can look at the screen just before and just after it.
class DesktopServicesButEnd final : public ui::Services {
public:
    std::function<void()> beforeSleep;
    std::function<void()> afterSleep;
    std::function<void()> beforeMessageBox;
    std::vector<qint64> slept;

    void randomize() override { desktop_.randomize(); }
    float rnd() override { return desktop_.rnd(); }
    void beep() override { desktop_.beep(); }
    void doEvents() override { desktop_.doEvents(); }
    void sleep(int milliseconds) override {
        if (beforeSleep) {
            beforeSleep();
        }
        QElapsedTimer clock;
        clock.start();
        desktop_.sleep(milliseconds);
        slept.push_back(clock.elapsed());
        if (afterSleep) {
            afterSleep();
        }
    }
    void messageBox(const QString& text, ui::MessageStyle style, const QString& title) override {
        if (beforeMessageBox) {
            beforeMessageBox();
        }
        desktop_.messageBox(text, style, title);
    }
    [[noreturn]] void end(int status) override { throw ProgramEnded{status}; }

private:
    ui::DesktopServices desktop_;
};

// Queued before a message box opens: once it is up, hands it to check and then presses its OK
// button. It waits for the box over a few rounds of events.
void answerMessageBox(std::function<void(QMessageBox&)> check, int rounds = 100) {
    QTimer::singleShot(0, [check = std::move(check), rounds]() mutable {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (rounds > 0) {
                answerMessageBox(std::move(check), rounds - 1);
            } else {
                ADD_FAILURE() << "no message box opened";
            }
            return;
        }
        check(*box);
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->close();
        }
    });
}

// A modal box with that icon, title and text, and a single button: OK.
void expectMessage(const QMessageBox& box, QMessageBox::Icon icon, const QString& title,
                   const QString& text) {
    EXPECT_EQ(box.icon(), icon);
    ASSERT_EQ(box.buttons().size(), 1);
    EXPECT_EQ(box.standardButton(box.buttons().front()), QMessageBox::Ok);
    EXPECT_EQ(box.windowTitle(), title);
    EXPECT_EQ(box.text(), text);
    EXPECT_TRUE(box.isModal());
}

TEST(DesktopMessageBox, ShowsItsIconOneOkButtonTheTitleAndTheText) {
    struct Case {
        ui::MessageStyle style;
        QMessageBox::Icon icon;
    };
    for (const Case c : {Case{ui::MessageStyle::Information, QMessageBox::Information},
                         Case{ui::MessageStyle::Critical, QMessageBox::Critical}}) {
        SCOPED_TRACE(c.icon);
        bool shown = false;
        answerMessageBox([&](QMessageBox& box) {
            shown = true;
            expectMessage(box, c.icon, "Game Over", "You have scored -80 points");
        });
        Watchdog watchdog("the message box to be dismissed");
        ui::DesktopServices().messageBox("You have scored -80 points", c.style, "Game Over");
        EXPECT_TRUE(shown);
    }
}

// The desktop's services, watched through a run-time error's report. Once failNextDraw is set,
// the next random number raises the error. Each message box is noted with whether the tick was
// armed when it opened and how many ticks ran while it was open; End prints those notes and
// then really ends the process.
class WatchedReport final : public ui::Services {
public:
    bool failNextDraw = false;
    const ui::Timer* tick = nullptr;

    void randomize() override {
        ++reseeds_; // every tick begins by reseeding
        desktop_.randomize();
    }
    float rnd() override {
        if (failNextDraw) {
            failNextDraw = false;
            throw ui::RunTimeError(ui::ErrorCode::Overflow);
        }
        return desktop_.rnd();
    }
    void beep() override { desktop_.beep(); }
    void doEvents() override { desktop_.doEvents(); }
    void sleep(int milliseconds) override { desktop_.sleep(milliseconds); }
    void messageBox(const QString& text, ui::MessageStyle style, const QString& title) override {
        const bool armed = tick->isActive();
        const int before = reseeds_;
        boxes_ += "[" + title + ": the tick " + (armed ? "armed" : "stopped") + ", ";
        desktop_.messageBox(text, style, title);
        boxes_ += QString::number(reseeds_ - before) + " ticks while open]";
    }
    [[noreturn]] void end(int status) override {
        std::fprintf(stderr, "ended with status %d after %s\n", status, qUtf8Printable(boxes_));
        desktop_.end(status);
    }

private:
    ui::DesktopServices desktop_;
    int reseeds_ = 0;
    QString boxes_;
};

// A step forward raises an error while the tick runs every millisecond, and the next tick
// would find the box crashed with no chance left. The report must open on a stopped game and
// stay alone on the screen, whatever the tick had due; the process ends with the error's
// status. Every message box is answered 300 ms after it opens: time for many ticks.
[[noreturn]] void errorInAStepWhileTheTickRuns() {
    desktop::Desktop desktop;
    const ui::ScopedDesktop inPlace(desktop);
    WatchedReport services;
    ui::ScopedServices scoped(services);
    help::Module1 module1;
    leaveHelpWindow(Leave::CloseButton);
    module1.Main();
    game::Form1& form = module1.Form1();
    form.chances = 0;
    form.wall(2).setHeight(2000); // the ceiling comes 1 twip past the box's top
    form.myself.setTop(1999);
    form.wall(18).setTop(4000); // low floor ahead: the step goes ahead and draws a number
    services.tick = &form.Timer1;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(300);
    form.Timer1.setInterval(1);
    services.failNextDraw = true;
    QTest::keyClick(form.windowHandle(), Qt::Key_Right);
    std::fputs("the program went on after the error\n", stderr);
    std::exit(2);
}

TEST(DesktopErrorReportDeathTest, StopsTheGameFirstAndEndsWithTheErrorsStatus) {
    EXPECT_EXIT(errorInAStepWhileTheTickRuns(), testing::ExitedWithCode(1),
                "ended with status 1 after "
                "\\[Korravane: the tick stopped, 0 ticks while open\\]\n");
}

// The whole program on the desktop's services, its game window on screen and the tick stopped:
// each test runs the tick itself.
class OnTheDesktop : public ::testing::Test {
protected:
    OnTheDesktop() {
        leaveHelpWindow(Leave::CloseButton);
        {
            Watchdog watchdog("the startup help window to close");
            module1.Main();
        }
        form().Timer1.setInterval(0);
        QCoreApplication::processEvents(); // the game window as it first shows
    }
    ~OnTheDesktop() override {
        // A key the program left waiting is handled here, so it cannot reach the next test.
        Watchdog watchdog("the events left over to be handled");
        QCoreApplication::processEvents();
    }

    game::Form1& form() { return module1.Form1(); }

    // The next tick crashes: the ceiling of the box's column comes down 1 twip past its top.
    void crashOnNextTick() {
        form().wall(2).setHeight(2000);
        form().myself.setTop(1999);
    }

    // A key press that has reached the program from the window system but has not been
    // handled yet.
    void keyWaiting(Qt::Key key) {
        using Queued = QWindowSystemInterface::AsynchronousDelivery;
        QWindow* window = form().windowHandle();
        QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyPress, key,
                                                       Qt::NoModifier);
        QWindowSystemInterface::handleKeyEvent<Queued>(window, QEvent::KeyRelease, key,
                                                       Qt::NoModifier);
    }

    // What the game window shows: what has been painted, not what would be painted now.
    QImage onScreen() { return form().screen()->grabWindow(form().winId()).toImage(); }

    // The middle of the box, in window pixels, when its Top is `top` twips: the playfield
    // frame lies at (150, 165) twips, the box at Left 485, 435 wide and 420 high.
    static QPoint boxMiddle(float top) {
        return {int((150 + 485 + 435 / 2) / 15), int((165 + top + 420 / 2) / 15)};
    }

    desktop::Desktop desktop;
    ui::ScopedDesktop inPlace{desktop};
    DesktopServicesButEnd services;
    ui::ScopedServices scoped{services};
    help::Module1 module1;
};

TEST_F(OnTheDesktop, ARightStepWaitingWhenACrashFindsNoChanceEarnsTheChanceThatSavesTheGame) {
    form().chances = 0;
    form().score = form().nextbonus - 5; // a step at 0 chances earns 10
    form().wall(18).setTop(4000);        // low floor ahead: the step goes ahead
    crashOnNextTick();
    keyWaiting(Qt::Key_Right);

    try {
        Watchdog watchdog("the tick to end", 5s);
        form().Timer1_Timer();
    } catch (const ProgramEnded&) {
        ADD_FAILURE() << "the game ended: the waiting step was not handled inside the tick";
    }

    EXPECT_EQ(form().score, 10005);
    EXPECT_EQ(form().nextbonus, 20000);
    EXPECT_EQ(form().chances, 0); // earned one, then lost it
    EXPECT_EQ(form().myself.top(), 4745);
}

TEST_F(OnTheDesktop, F1WaitingWhenTheBoxCrashesOpensTheHelpWindowInsideTheTick) {
    form().chances = 3;
    crashOnNextTick();
    bool inTick = false;
    bool openedInTick = false;
    leaveHelpWindow(Leave::CloseButton, [&] {
        openedInTick = inTick;
        EXPECT_EQ(form().chances, 3);
        EXPECT_EQ(form().myself.fillColor(), 255);
        EXPECT_EQ(form().Timer1.interval(), 0);
        EXPECT_TRUE(services.slept.empty());
    });
    keyWaiting(Qt::Key_F1);

    {
        Watchdog watchdog("the tick with the help window inside it to end");
        inTick = true;
        form().Timer1_Timer();
        inTick = false;
    }

    EXPECT_TRUE(openedInTick);
    EXPECT_EQ(form().chances, 2);
    EXPECT_EQ(form().myself.top(), 4745);
    EXPECT_EQ(form().myself.fillColor(), 65535);
}

TEST_F(OnTheDesktop, ThroughoutThePauseTheRedBoxShowsWhereItCrashed) {
    form().chances = 3;
    crashOnNextTick();
    QCoreApplication::processEvents();
    const QImage before = onScreen();
    const QPoint crashedAt = boxMiddle(1999);
    const QPoint restsAt = boxMiddle(4745);
    ASSERT_EQ(before.pixel(crashedAt), yellow);
    ASSERT_NE(before.pixel(restsAt), yellow);
    QImage duringPause;
    QImage afterPause;
    services.beforeSleep = [&] { duringPause = onScreen(); };
    services.afterSleep = [&] { afterPause = onScreen(); };

    QElapsedTimer clock;
    clock.start();
    form().Timer1_Timer();
    const qint64 tickTook = clock.elapsed();

    ASSERT_EQ(services.slept.size(), 1U);
    EXPECT_GE(services.slept.front(), 250);
    EXPECT_GE(tickTook, 250);
    for (const QImage& shown : {duringPause, afterPause}) {
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixel(crashedAt), red);
        EXPECT_EQ(shown.pixel(restsAt), before.pixel(restsAt)); // nothing painted there yet
    }
    // Once the tick has ended the box shows yellow in its new place.
    QCoreApplication::processEvents();
    EXPECT_EQ(onScreen().pixel(restsAt), yellow);
}

TEST_F(OnTheDesktop, ACrashWithNoChanceLeftShowsTheFinalScoreOverTheRedBoxThenEnds) {
    form().chances = 0;
    form().score = -80;
    crashOnNextTick();
    bool shown = false;
    answerMessageBox([&](QMessageBox& box) {
        shown = true;
        expectMessage(box, QMessageBox::Information, "Game Over", "You have scored -80 points");
        EXPECT_EQ(onScreen().pixel(boxMiddle(1999)), red);
        // The game window owns it: desktops keep it above the game and place it over it.
        EXPECT_EQ(box.windowHandle()->transientParent(), form().windowHandle());
    });

    try {
        Watchdog watchdog("the game-over message to be dismissed");
        form().Timer1_Timer();
        ADD_FAILURE() << "the game went on";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, 0);
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(services.slept.empty());
}

// The player minimises the Game Over box, and the window manager gives the keyboard to the game
// window. The box comes back, takes the keyboard again, and Return dismisses it.
TEST_F(OnTheDesktop, TheGameOverBoxComesBackFromAMinimiseAndTakesReturn) {
    form().chances = 0;
    crashOnNextTick();
    bool cameBack = false;
    answerMessageBox([&](QMessageBox& box) {
        box.setWindowState(Qt::WindowMinimized);
        form().activateWindow();
        cameBack = QTest::qWaitFor(
            [&box] {
                return !box.isMinimized() && QGuiApplication::focusWindow() == box.windowHandle();
            },
            5000);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        EXPECT_FALSE(box.isVisible()) << "Return did not dismiss the Game Over box";
    });

    try {
        Watchdog watchdog("the game-over message to be dismissed");
        form().Timer1_Timer();
        ADD_FAILURE() << "the game went on";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, 0);
    }
    EXPECT_TRUE(cameBack);
}

// A key event as the window system makes it while the player holds or presses keys.
struct Made {
    enum Kind { Press, Release, Repeat } kind;
    Qt::Key key;
};

// The window system's clock: milliseconds, far from the program's own.
ulong windowSystemTime() {
    using namespace std::chrono;
    return ulong(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() +
                 3'000'000) &
           0xFFFFFFFF;
}

// Queues the events the way the platform does, each with the time it was made; a held key's
// repeat is a release and a press at the same moment, as X sends it.
void queue(QWindow* window, const std::vector<Made>& keys, std::chrono::milliseconds apart) {
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    for (const Made& made : keys) {
        const ulong now = windowSystemTime();
        if (made.kind != Made::Press) {
            QWindowSystemInterface::handleKeyEvent<Queued>(window, now, QEvent::KeyRelease,
                                                           made.key, Qt::NoModifier);
        }
        if (made.kind != Made::Release) {
            QWindowSystemInterface::handleKeyEvent<Queued>(window, now, QEvent::KeyPress, made.key,
                                                           Qt::NoModifier);
        }
        std::this_thread::sleep_for(apart);
    }
}

TEST_F(OnTheDesktop, KeysMadeDuringTheCrashPauseArriveAsOnTheOriginalDesktop) {
    using M = Made;
    const Qt::Key up = Qt::Key_Up;
    const Qt::Key down = Qt::Key_Down;
    struct Case {
        const char* what;
        std::vector<Made> before; // read as they come, before the crash
        std::vector<Made> during; // made while the program sleeps in the crash pause
        float top;                // where the box is once they are handled
    };
    const Case cases[] = {
        {"Up held through the pause: its repeats are one key-down",
         {{M::Press, up}},
         {{M::Repeat, up},
          {M::Repeat, up},
          {M::Repeat, up},
          {M::Repeat, up},
          {M::Repeat, up},
          {M::Repeat, up},
          {M::Repeat, up},
          {M::Release, up}},
         4745 - 100},
        {"three presses of Up during the pause: each is a key-down",
         {{M::Press, Qt::Key_Shift}, {M::Release, Qt::Key_Shift}},
         {{M::Press, up},
          {M::Release, up},
          {M::Press, up},
          {M::Release, up},
          {M::Press, up},
          {M::Release, up}},
         4745 - 300},
        {"Up held, let go and held again: two key-downs",
         {{M::Press, up}},
         {{M::Repeat, up},
          {M::Repeat, up},
          {M::Release, up},
          {M::Press, up},
          {M::Repeat, up},
          {M::Repeat, up},
          {M::Release, up}},
         4745 - 200},
        {"Down held, then Up pressed: in that order",
         {{M::Press, down}},
         {{M::Repeat, down},
          {M::Repeat, down},
          {M::Release, down},
          {M::Press, up},
          {M::Release, up}},
         4745 - 100},
    };
    QWindow* window = form().windowHandle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form().chances = 3;
        queue(window, c.before, 0ms);
        QCoreApplication::processEvents();
        crashOnNextTick();
        std::thread player;
        services.beforeSleep = [&] { player = std::thread(queue, window, c.during, 5ms); };
        // The program reads its queue only after the tick, whenever the player is done.
        services.afterSleep = [&] { player.join(); };
        {
            Watchdog watchdog("the tick with the crash pause to end", 5s);
            form().Timer1_Timer();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(form().myself.top(), c.top);
    }
}

// Down is held while the game-over message is being set up, and pressed again while it is open.
// While the message is open the game window takes no key presses: the box stays where it
// crashed, and dismissing the message ends the program with status 0.
TEST_F(OnTheDesktop, KeysHeldAsTheGameOverMessageOpensDoNotMoveTheBox) {
    QWindow* window = form().windowHandle();
    queue(window, {{Made::Press, Qt::Key_Down}}, 0ms);
    QCoreApplication::processEvents();
    form().chances = 0;
    crashOnNextTick();
    services.beforeMessageBox = [&] {
        queue(window,
              {{Made::Repeat, Qt::Key_Down},
               {Made::Repeat, Qt::Key_Down},
               {Made::Repeat, Qt::Key_Down},
               {Made::Repeat, Qt::Key_Down}},
              5ms);
    };
    // Pressed again while it is open: still waiting when the player dismisses it.
    answerMessageBox([&](QMessageBox&) {
        queue(window, {{Made::Release, Qt::Key_Down}, {Made::Press, Qt::Key_Down}}, 0ms);
    });

    try {
        Watchdog watchdog("the game-over message to be dismissed");
        form().Timer1_Timer();
        ADD_FAILURE() << "the game went on";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, 0);
    }
    EXPECT_EQ(form().myself.top(), 1999);
}

} // namespace
