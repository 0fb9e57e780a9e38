#pragma once

#include "ui/timer.h"

#include <gtest/gtest.h>

namespace testing_support {

// What a timer really does, beyond its Interval property: stopped at 0; otherwise armed as a
// precise timer (a coarse one drifts by several per cent) that fires every Interval ms.
inline void expectRunsEvery(const ui::Timer& timer, int milliseconds) {
    EXPECT_EQ(timer.interval(), milliseconds);
    EXPECT_EQ(timer.isActive(), milliseconds != 0);
    if (milliseconds != 0) {
        EXPECT_EQ(timer.armed().interval(), milliseconds);
        EXPECT_EQ(timer.armed().timerType(), Qt::PreciseTimer);
    }
}

} // namespace testing_support
