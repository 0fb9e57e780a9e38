// The generator behind Randomize and Rnd: the same numbers on every run until the first
// Randomize, numbers spread evenly over [0, 1), and a Randomize that really reseeds.
#include "ui/desktop_services.h"
#include "ui/random.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

namespace {

TEST(RandomGenerator, StartsTheSameEveryRunAndSpreadsItsNumbersEvenlyOverZeroToOne) {
    ui::RandomGenerator generator;
    ui::RandomGenerator sameStart;
    std::array<int, 10> tenths{};
    constexpr int draws = 10000;
    for (int i = 0; i < draws; ++i) {
        const float r = generator.next();
        ASSERT_EQ(r, sameStart.next()) << "draw " << i;
        ASSERT_GE(r, 0.0F);
        ASSERT_LT(r, 1.0F);
        ++tenths[static_cast<std::size_t>(r * 10)];
    }
    // A tenth of the draws in each tenth of the range, within a few standard deviations.
    for (std::size_t t = 0; t < tenths.size(); ++t) {
        EXPECT_NEAR(tenths[t], draws / 10, 150)
            << "numbers in [" << t / 10.0 << ", " << (t + 1) / 10.0 << ")";
    }
}

TEST(DesktopRandomize, ReseedsFromTheClock) {
    // Without it every run would draw the same numbers; reseeded at two moments, two runs
    // draw different ones.
    ui::DesktopServices neverReseeded;
    ui::DesktopServices reseeded;
    ui::DesktopServices reseededLater;
    reseeded.randomize();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    reseededLater.randomize();
    const float plain = neverReseeded.rnd();
    const float first = reseeded.rnd();
    const float later = reseededLater.rnd();
    EXPECT_NE(first, plain);
    EXPECT_NE(later, plain);
    EXPECT_NE(first, later);
}

} // namespace
