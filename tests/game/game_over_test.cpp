#include "game/game_state.h"
#include "support/game_fixture.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using game_testing::stateOf;
using testing_support::Call;
using testing_support::GameFixture;
using testing_support::ProgramEnded;

class GameOver : public GameFixture {
protected:
    // The next tick crashes with no chance left.
    void lastCrashOnNextTick() {
        form().chances = 0;
        form().wall(2).setHeight(2000);
        form().myself.setTop(1999);
    }
};

TEST_F(GameOver, TheFinalScoreIsShownAsInformationTitledGameOver) {
    struct Case {
        std::int32_t score;
        const char* text;
    };
    const Case cases[] = {
        {0, "You have scored 0 points"},
        {10040, "You have scored 10040 points"},
        {-80, "You have scored -80 points"},
        {std::numeric_limits<std::int32_t>::max(), "You have scored 2147483647 points"},
        {std::numeric_limits<std::int32_t>::min(), "You have scored -2147483648 points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fake.messages.clear();
        form().score = c.score;
        lastCrashOnNextTick();
        try {
            form().Timer1_Timer();
            ADD_FAILURE() << "the game went on";
        } catch (const ProgramEnded& ended) {
            EXPECT_EQ(ended.status, 0);
        }
        ASSERT_EQ(fake.messages.size(), 1U);
        EXPECT_EQ(fake.messages[0].text, c.text);
        EXPECT_EQ(fake.messages[0].title, "Game Over");
        EXPECT_EQ(fake.messages[0].style, ui::MessageStyle::Information);
    }
}

TEST_F(GameOver, NothingOfTheCrashRunsAfterTheMessage) {
    lastCrashOnNextTick();
    const auto before = stateOf(form());
    fake.calls.clear();

    EXPECT_THROW(form().Timer1_Timer(), ProgramEnded);

    // The scroll happened and the box turned red; then the game stopped where it stood.
    const auto after = stateOf(form());
    auto expected = before;
    for (const std::string& name : game_testing::ceilingHeights()) {
        expected[name] = after.at(name);
    }
    expected["myself.fillColor"] = "255";
    EXPECT_EQ(after, expected);
    EXPECT_EQ(form().lblScore.caption(), "Score");
    EXPECT_EQ(form().lblChances.caption(), "Chances remaining");
    // The red box painted, then the message; no pause.
    EXPECT_EQ(fake.calls,
              (std::vector<Call>{Call::Randomize, Call::Rnd, Call::DoEvents, Call::MessageBox}));
}

TEST_F(GameOver, TheMessageShowsStepsTakenSinceTheLastTick) {
    // A step handled while the red box is painted counts in the final score.
    lastCrashOnNextTick();
    form().wall(18).setTop(4000);
    fake.duringDoEvents.push_back([this] { press(39); });
    form().score = 500;

    EXPECT_THROW(form().Timer1_Timer(), ProgramEnded);
    ASSERT_EQ(fake.messages.size(), 1U);
    EXPECT_EQ(fake.messages[0].text, "You have scored 510 points");
}

// The real End: the process exits with status 0 right after the message; the fake services
// print what they recorded (the message and the number of sleeps) as the process ends.
TEST_F(GameOver, TheProcessEndsWithStatusZeroRightAfterTheMessage) {
    EXPECT_EXIT(
        {
            fake.endForReal = true;
            form().score = -80;
            lastCrashOnNextTick();
            form().Timer1_Timer();
            std::fprintf(stderr, "the tick went on\n");
        },
        ::testing::ExitedWithCode(0),
        "message \\[information\\] Game Over: You have scored -80 points\nsleeps: 0\n$");
}

} // namespace
