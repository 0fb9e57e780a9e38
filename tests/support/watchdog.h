#pragma once

#include <QTimer>

#include <chrono>
#include <string>

namespace testing_support {

// Guards a call that waits in an event loop (a modal window, exec(), a key that opens the help
// window). If the call has not come back within the limit, the running test fails, naming what
// it awaited, and the watchdog breaks the wait: it closes the modal windows, and if that is not
// enough, ends every running event loop. A broken modal loop then shows as a failure of the test
// that met it, not as a timeout of the whole test program.
class Watchdog {
public:
    explicit Watchdog(std::string awaited,
                      std::chrono::milliseconds limit = std::chrono::seconds(20));
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void expire();

    std::string awaited_;
    std::chrono::milliseconds limit_;
    QTimer timer_;
    // How far the watchdog has gone to end the wait.
    enum class Stage { Watching, WindowsClosed, LoopsEnded };
    Stage stage_ = Stage::Watching;
};

// Closes the modal windows, innermost first, the way a player would dismiss them.
void closeModalWindows();

} // namespace testing_support
