#include "ui/timer.h"

#include "ui/call_program.h"

#include <utility>

namespace ui {

Timer::Timer(Long interval) : interval_(interval) {
    // A coarse timer may drift by several per cent; the game's speed is its tick.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { callProgram(handler_); });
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
