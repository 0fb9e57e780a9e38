/*
 * Tests how steps change the score and when an extra chance is awarded. A step forward earns 10 ×
 * (chances / 2, rounded down, + 1) points, and a step back costs twice that. A step forward that
 * passes nextbonus adds a chance, raises nextbonus by 10000, cuts the tick interval by a tenth and
 * beeps. The fixture lowers every floor so no step is blocked. Several tests push the counters to
 * their limits to show that the score, chances, nextbonus and interval are clamped, or the award
 * is skipped, instead of overflowing.
 */
#include "game/game_state.h"
#include "support/game_fixture.h"
#include "ui/keys.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using testing_support::Call;
using testing_support::GameFixture;

// Score and nextbonus are 32-bit, so these are the edges the clamping tests reach.
constexpr std::int32_t longMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t longMin = std::numeric_limits<std::int32_t>::min();

class Scoring : public GameFixture {
protected:
    // Every floor low and every new floor low too, so that steps go ahead for as long as a
    // test needs.
    Scoring() {
        // wall(16..31) are the floor blocks. With their tops at 5000 they stay below the box's
        // bottom edge, so no step is blocked.
        for (int i = 16; i <= 31; ++i) {
            form().wall(i).setTop(5000);
        }
        // 2000 queued draws outlast the longest test here, which takes 251 steps.
        fake.randoms.assign(2000, 0.99F);
    }

    void stepForward() { press(ui::vbKeyRight); }
    void stepBack() { press(ui::vbKeyLeft); }
    // The next step forward passes the threshold.
    void stepForwardPastTheThreshold() {
        // With the score equal to nextbonus, a step forward, worth at least 10, always lands past
        // the threshold.
        form().score = form().nextbonus;
        stepForward();
    }
    // The state an extra chance changes.
    struct Award {
        int chances;
        std::int32_t nextbonus;
        std::int32_t interval;
        int beeps;
        friend bool operator==(const Award&, const Award&) = default;
        // PrintTo lets gtest print both sides of a failed Award comparison.
        friend void PrintTo(const Award& a, std::ostream* os) {
            *os << "{chances " << a.chances << ", nextbonus " << a.nextbonus << ", interval "
                << a.interval << ", beeps " << a.beeps << "}";
        }
    };
    Award award() {
        return {form().chances.value(), form().nextbonus.value(), form().Timer1.interval().value(),
                fake.beeps};
    }
};

TEST_F(Scoring, ANewGameScores40ForAStepForwardAndMinus80ForAStepBack) {
    stepForward();
    EXPECT_EQ(form().score, 40);
    stepBack();
    EXPECT_EQ(form().score, -40);
    stepBack();
    EXPECT_EQ(form().score, -120);
}

TEST_F(Scoring, StepPointsGrowWithEveryTwoChances) {
    struct Case {
        int chances;
        int points;
    };
    // For example, 100 chances gives 100 / 2 + 1 = 51, so 510 points; 254 and 255 both give 128,
    // so 1280.
    const Case cases[] = {{0, 10}, {1, 10}, {2, 20},    {3, 20},     {5, 30},
                          {6, 40}, {7, 40}, {100, 510}, {254, 1280}, {255, 1280}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.chances);
        form().chances = c.chances;
        form().score = 0;
        stepForward();
        EXPECT_EQ(form().score, c.points);
        stepBack();
        // A step back costs twice a step forward, so forward then back ends at minus the step's
        // value: 510 - 1020 = -510.
        EXPECT_EQ(form().score, -c.points);
        EXPECT_EQ(form().chances, c.chances);
    }
}

TEST_F(Scoring, TheExtraChanceOfAStepCountsOnlyForLaterSteps) {
    // 5 chances gives 30 per step, so the score reaches 10030; the sixth chance raises the next
    // step to 40.
    form().chances = 5; // 30 points a step; 40 with the sixth chance
    stepForwardPastTheThreshold();
    EXPECT_EQ(form().score, 10030);
    EXPECT_EQ(form().chances, 6);
    stepForward();
    EXPECT_EQ(form().score, 10070);
}

TEST_F(Scoring, The251stStepOfANewGameEarnsTheFirstExtraChance) {
    // 250 steps of 40 reach exactly 10000, which does not pass the threshold; the 251st step does.
    for (int step = 1; step <= 250; ++step) {
        stepForward();
    }
    EXPECT_EQ(form().score, 10000);
    EXPECT_EQ(award(), (Award{6, 10000, 1000, 0}));

    fake.calls.clear();
    stepForward();
    EXPECT_EQ(form().score, 10040);
    EXPECT_EQ(award(), (Award{7, 20000, 900, 1}));
    // Each step reseeds and draws one number; the award adds only the beep.
    EXPECT_EQ(fake.calls, (std::vector<Call>{Call::Randomize, Call::Rnd, Call::Beep}));
}

TEST_F(Scoring, StepsBackLosePointsButNeverTheThreshold) {
    form().score = 9990;
    stepBack();
    // 9990 - 80 = 9910. Three steps of 40 then reach 10030, past the unchanged threshold.
    EXPECT_EQ(form().score, 9910);
    EXPECT_EQ(award(), (Award{6, 10000, 1000, 0}));
    for (int step = 0; step < 3; ++step) {
        stepForward();
    }
    EXPECT_EQ(form().score, 10030);
    EXPECT_EQ(award(), (Award{7, 20000, 900, 1}));
}

TEST_F(Scoring, AStepBackNeverAwardsAnExtraChanceWhateverTheScore) {
    struct Case {
        std::int32_t score;
        std::int32_t nextbonus;
    };
    // Above the threshold before the step or after it too, far above it, at any threshold.
    const Case cases[] = {{10001, 10000},
                          {10081, 10000},
                          {1000000, 10000},
                          {30081, 30000},
                          {longMax, longMax - 10000}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.score);
        form().score = c.score;
        form().nextbonus = c.nextbonus;
        form().chances = 6;
        form().Timer1.setInterval(1000);
        fake.beeps = 0;
        fake.calls.clear();
        stepBack();
        // Even at longMax the step back only subtracts 80, and no beep appears among the calls.
        EXPECT_EQ(form().score, c.score - 80);
        EXPECT_EQ(award(), (Award{6, c.nextbonus, 1000, 0}));
        EXPECT_EQ(fake.calls, (std::vector<Call>{Call::Randomize, Call::Rnd}));
    }
}

TEST_F(Scoring, EveryExtraChanceShortensTheTickByATenthDownTo4Milliseconds) {
    // Each value is 90% of the one before, truncated: 656 * 0.9 = 590.4 gives 590, and 5 * 0.9 =
    // 4.5 gives 4. From there the interval holds at 4. There are 53 awards, so 53 beeps and 59
    // chances.
    const std::vector<int> intervals = {
        900, 810, 729, 656, 590, 531, 478, 430, 387, 348, 313, 282, 254, 229, 206, 185, 166, 149,
        134, 121, 109, 98,  88,  79,  71,  64,  58,  52,  47,  42,  38,  34,  31,  28,  25,  22,
        20,  18,  16,  14,  13,  12,  11,  10,  9,   8,   7,   6,   5,   4,   4,   4,   4};
    ASSERT_EQ(form().Timer1.interval(), 1000);
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        stepForwardPastTheThreshold();
        EXPECT_EQ(form().Timer1.interval(), intervals[i]) << "extra chance " << i + 1;
        EXPECT_TRUE(form().Timer1.isActive());
    }
    EXPECT_EQ(fake.beeps, static_cast<int>(intervals.size()));
    EXPECT_EQ(form().chances, 6 + static_cast<int>(intervals.size()));
}

// Past the limits of the counters the game goes on instead of overflowing.
TEST_F(Scoring, AnExtraChanceStopsTheChancesAt255AndGivesTheRestOfTheAward) {
    for (const int chances : {254, 255}) {
        SCOPED_TRACE(chances);
        form().chances = chances;
        form().nextbonus = 10000;
        form().Timer1.setInterval(500);
        fake.beeps = 0;
        stepForwardPastTheThreshold();
        // Both cases pass 10000 with the same 1280-point step. The chance count stops at 255, but
        // nextbonus, the interval (500 down to 450) and the beep still follow.
        EXPECT_EQ(form().score, 11280); // 1280 points a step at 254 chances and at 255
        EXPECT_EQ(award(), (Award{255, 20000, 450, 1}));
        EXPECT_NO_THROW(form().Timer1_Timer());
        EXPECT_EQ(form().lblChances.caption(), "255 chances remaining");
    }
}

TEST_F(Scoring, TheScoreStopsAtThe32BitLimits) {
    struct Case {
        std::int32_t score;
        int key;
        std::int32_t result;
    };
    // At 6 chances Right adds 40 and Left subtracts 80. A result past the int32 range stops at the
    // limit: longMax - 39 + 40 stops at longMax.
    const Case cases[] = {
        {longMax - 41, ui::vbKeyRight, longMax - 1}, // still fits
        {longMax - 40, ui::vbKeyRight, longMax},     {longMax - 39, ui::vbKeyRight, longMax},
        {longMax, ui::vbKeyRight, longMax},          {longMin + 80, ui::vbKeyLeft, longMin},
        {longMin + 79, ui::vbKeyLeft, longMin},      {longMin, ui::vbKeyLeft, longMin},
    };
    form().nextbonus = longMax; // no score can pass it
    for (const Case c : cases) {
        SCOPED_TRACE(c.score);
        form().score = c.score;
        press(c.key);
        EXPECT_EQ(form().score, c.result);
        EXPECT_EQ(award(), (Award{6, longMax, 1000, 0}));
    }
    EXPECT_NO_THROW(form().Timer1_Timer());
    // The last case leaves the score at longMin, which the next tick's caption shows in full.
    EXPECT_EQ(form().lblScore.caption(), "You have scored -2147483648 points upto now");
}

TEST_F(Scoring, NoAwardAtAllWhenTheNextThresholdWouldOverflow) {
    struct Case {
        std::int32_t nextbonus;
        bool awarded;
    };
    // An award needs nextbonus + 10000 to fit. longMax - 10000 rises to exactly longMax. At
    // longMax - 9999 that sum would overflow, so the chances, interval and beeps stay as they
    // were.
    for (const Case c :
         {Case{longMax - 10000, true}, Case{longMax - 9999, false}, Case{longMax - 1, false}}) {
        SCOPED_TRACE(c.nextbonus);
        form().chances = 6;
        form().Timer1.setInterval(1000);
        fake.beeps = 0;
        form().nextbonus = c.nextbonus;
        stepForwardPastTheThreshold();
        // The step itself still scores, clamped: longMax - 1 + 40 stops at longMax.
        EXPECT_EQ(form().score, std::min<std::int64_t>(std::int64_t{c.nextbonus} + 40, longMax));
        if (c.awarded) {
            EXPECT_EQ(award(), (Award{7, longMax, 900, 1}));
        } else {
            EXPECT_EQ(award(), (Award{6, c.nextbonus, 1000, 0}));
        }
        // Play goes on: more steps, a tick.
        EXPECT_NO_THROW(stepForward());
        EXPECT_NO_THROW(form().Timer1_Timer());
    }
}

} // namespace
