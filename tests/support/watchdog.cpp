#include "support/watchdog.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

namespace testing_support {

namespace {

// After the windows are closed, how long the wait may take to come back before every loop is
// ended.
constexpr std::chrono::seconds grace{2};

std::string runningTest() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test == nullptr ? "no test" : std::string(test->test_suite_name()) + "." + test->name();
}

} // namespace

Watchdog::Watchdog(std::string awaited, std::chrono::milliseconds limit)
    : awaited_(std::move(awaited)), limit_(limit) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { expire(); });
    timer_.start(limit_);
}

Watchdog::~Watchdog() {
    // Ending the loops also stops new ones from starting until the application's own loop has
    // run once; running it briefly lets the tests that follow wait again.
    if (stage_ == Stage::LoopsEnded && QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}

void Watchdog::expire() {
    if (stage_ == Stage::Watching) {
        stage_ = Stage::WindowsClosed;
        ADD_FAILURE() << runningTest() << ": gave up after " << limit_.count() << " ms waiting for "
                      << awaited_;
        closeModalWindows();
        timer_.start(grace);
    } else {
        stage_ = Stage::LoopsEnded;
        // The test has failed already; this only says how the wait was ended.
        std::fprintf(stderr,
                     "%s: closing the windows did not end the wait for %s; ending every "
                     "event loop\n",
                     runningTest().c_str(), awaited_.c_str());
        QCoreApplication::exit(1);
    }
}

void closeModalWindows() {
    // A window that refuses to close stays the active modal one; a few tries are enough.
    for (int tries = 0; tries < 10; ++tries) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        modal->close();
    }
}

} // namespace testing_support
