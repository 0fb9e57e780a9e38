/*
 * Collects the periods between ticks recorded between start and stop, and the process's user plus
 * system CPU seconds from getrusage over that span. recordTick ignores ticks outside a span, and
 * each summary reads the stored periods, returning 0 when there are none.
 */
#include "tick_stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bench {

namespace {

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double milliseconds(TickStats::Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

void TickStats::start() {
    running_ = true;
    periodsMs_.clear();
    lastTick_ = {};
    spanStart_ = Clock::now();
    cpuStartSeconds_ = processCpuSeconds();
}

void TickStats::recordTick() {
    if (!running_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    // Because start resets lastTick_ to the epoch, the first tick of a span only sets the
    // reference and adds no period, so N ticks give N-1 periods.
    if (lastTick_ != Clock::time_point{}) {
        periodsMs_.push_back(milliseconds(now - lastTick_));
    }
    lastTick_ = now;
}

void TickStats::stop() {
    running_ = false;
    spanEnd_ = Clock::now();
    cpuSeconds_ = processCpuSeconds() - cpuStartSeconds_;
}

// Nearest rank: the smallest period that at least this fraction of all periods do not exceed.
double TickStats::percentileMs(double fraction) const {
    if (periodsMs_.empty()) {
        return 0;
    }
    std::vector<double> sorted = periodsMs_;
    std::sort(sorted.begin(), sorted.end());
    // For example, with 10 periods and fraction 0.5, rank is 5 and the result is sorted[4]. The
    // clamp turns rank 0, from fraction 0, into the smallest period.
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

double TickStats::maxMs() const {
    return periodsMs_.empty() ? 0 : *std::max_element(periodsMs_.begin(), periodsMs_.end());
}

double TickStats::meanMs() const {
    return periodsMs_.empty() ? 0
                              : std::accumulate(periodsMs_.begin(), periodsMs_.end(), 0.0) /
                                    static_cast<double>(periodsMs_.size());
}

double TickStats::cpuPercent() const {
    const double wallSeconds = milliseconds(spanEnd_ - spanStart_) / 1000;
    return wallSeconds > 0 ? 100 * cpuSeconds_ / wallSeconds : 0;
}

} // namespace bench
