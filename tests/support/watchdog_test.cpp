// The watchdog itself: a wait that never ends must fail the test that waits, by name, and come
// back, so that the tests after it still run.
#include "support/watchdog.h"
#include "ui/form.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A modal window that nobody closes: the watchdog closes it.
void waitForAWindowNobodyCloses() {
    ui::Form form("Forgotten", 1500, 750);
    testing_support::Watchdog watchdog("a window nobody closes", 50ms);
    form.showModal();
}

// A loop that no window can end: the watchdog ends every loop.
void waitInALoopNobodyEnds() {
    QEventLoop loop;
    testing_support::Watchdog watchdog("a loop nobody ends", 50ms);
    loop.exec();
}

TEST(Watchdog, FailsTheTestThatWaitsForeverAndEndsTheWait) {
    EXPECT_NONFATAL_FAILURE(waitForAWindowNobodyCloses(),
                            "Watchdog.FailsTheTestThatWaitsForeverAndEndsTheWait: gave up after "
                            "50 ms waiting for a window nobody closes");
    EXPECT_NONFATAL_FAILURE(waitInALoopNobodyEnds(), "waiting for a loop nobody ends");

    // Event loops run again afterwards.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
}

TEST(Watchdog, StaysQuietOnceTheWaitHasEnded) {
    QEventLoop loop;
    {
        testing_support::Watchdog watchdog("a loop that ends", 50ms);
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A longer wait after it is none of its business.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace
