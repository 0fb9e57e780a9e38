#pragma once

#include "ui/numbers.h"

#include <QTimer>

#include <functional>

namespace ui {

// A timer that calls its handler about every Interval milliseconds while the thread is free.
// An Interval of 0 stops it. A timer without a handler is never armed: a timer that does
// nothing must not wake the thread.
class Timer {
public:
    explicit Timer(Long interval);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Stops every timer of the program, whatever its Interval says: a run-time error stops the
    // program before it is reported.
    static void stopAll();

    Long interval() const { return interval_; }
    // 0 stops the timer; any other value (re)starts it; a negative value is refused.
    void setInterval(Long milliseconds);

    void onTimer(std::function<void()> handler);
    // Whether the timer is armed (tests).
    bool isActive() const { return timer_.isActive(); }
    // The QTimer underneath, as armed (tests): its interval and precision.
    const QTimer& armed() const { return timer_; }

private:
    void arm();

    QTimer timer_;
    Long interval_;
    std::function<void()> handler_;
};

} // namespace ui
