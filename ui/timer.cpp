#include "ui/timer.h"

#include "ui/call_program.h"

#include <utility>
#include <vector>

namespace ui {

namespace {

// Every timer that exists, so that an error can stop them all.
std::vector<Timer*>& allTimers() {
    static std::vector<Timer*> timers;
    return timers;
}

} // namespace

Timer::Timer(Long interval) : interval_(interval) {
    // A coarse timer may drift by several per cent; a program's speed may be its tick.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { callProgram(handler_); });
    allTimers().push_back(this);
}

Timer::~Timer() {
    std::erase(allTimers(), this);
}

void Timer::stopAll() {
    for (Timer* timer : allTimers()) {
        timer->timer_.stop();
    }
}

void Timer::setInterval(Long milliseconds) {
    if (milliseconds < 0) {
        throw RunTimeError(ErrorCode::InvalidPropertyValue);
    }
    interval_ = milliseconds;
    arm();
}

void Timer::onTimer(std::function<void()> handler) {
    handler_ = std::move(handler);
    arm();
}

void Timer::arm() {
    // QTimer would fire as fast as it can at 0; here 0 means stopped.
    if (interval_ == 0 || !handler_) {
        timer_.stop();
        return;
    }
    timer_.start(interval_.value());
}

} // namespace ui
