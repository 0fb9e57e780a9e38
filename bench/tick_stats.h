#pragma once

#include <chrono>
#include <vector>

namespace bench {

// The times between consecutive ticks, and the process's CPU time over the same span.
class TickStats {
public:
    using Clock = std::chrono::steady_clock;

    // Starts a measuring span: the tick before it is not counted as a period.
    void start();
    void recordTick();
    // Ends the span.
    void stop();

    std::size_t ticks() const { return periodsMs_.size(); }
    double percentileMs(double fraction) const;
    double maxMs() const;
    double meanMs() const;
    // CPU time of the whole process (user and system) over the span, in per cent of one core.
    double cpuPercent() const;

private:
    bool running_ = false;
    Clock::time_point spanStart_{};
    Clock::time_point spanEnd_{};
    Clock::time_point lastTick_{};
    double cpuStartSeconds_ = 0;
    double cpuSeconds_ = 0;
    std::vector<double> periodsMs_;
};

} // namespace bench
