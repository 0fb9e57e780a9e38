/*
 * Tests Form1's timer tick. Each tick reseeds, draws one number, scrolls the ceiling one column
 * left with a new depth in column 14, and rewrites the score and chances captions. If column 1's
 * ceiling then reaches below the box's top, the tick crashes. The box turns red, pending events
 * are handled and the tick sleeps 250 ms. It then takes a chance and sets the box back down near
 * the bottom, or, with no chance left, ends the program with a Game Over message. Key presses
 * queued into the fake's event handling show what a step or F1 does in the middle of a crash.
 */
#include "game/game_state.h"
#include "support/game_fixture.h"
#include "support/timer_checks.h"
#include "ui/keys.h"

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using game_testing::changedBetween;
using game_testing::stateOf;
using testing_support::Call;
using testing_support::GameFixture;
using testing_support::ProgramEnded;

// Box fill colours: yellow in play, red while a crash is shown.
constexpr ui::Long yellow = 65535;
constexpr ui::Long red = 255;

class Tick : public GameFixture {
protected:
    // After the scroll, column 1's ceiling reaches down to `depth`, and the box's top is at
    // `boxTop`.
    void ceilingAboveBoxAfterScroll(float depth, float boxTop) {
        form().wall(2).setHeight(depth);
        form().myself.setTop(boxTop);
    }
    // The next tick crashes: the ceiling comes down 1 twip past the box's top.
    void crashOnNextTick() { ceilingAboveBoxAfterScroll(2000, 1999); }

    std::vector<float> ceilingDepths() {
        std::vector<float> heights;
        for (int c = 0; c <= 15; ++c) {
            heights.push_back(form().wall(c).height());
        }
        return heights;
    }
};

TEST_F(Tick, WithoutACrashOnlyTheCeilingHeightsAndTheCaptionsChange) {
    const auto before = stateOf(form());
    fake.calls.clear();

    form().Timer1_Timer();

    // Only the ceiling blocks' heights and the two labels may differ from the snapshot.
    std::set<std::string> allowed = game_testing::ceilingHeights();
    allowed.insert({"lblScore", "lblChances"});
    const auto changed = changedBetween(before, stateOf(form()));
    EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), changed.begin(), changed.end()))
        << ::testing::PrintToString(changed);
    // Reseeded right before the one number drawn: drawn first, the new ceiling would follow
    // the same sequence in every run.
    EXPECT_EQ(fake.calls, (std::vector<Call>{Call::Randomize, Call::Rnd}));
}

TEST_F(Tick, ScrollsTheCeilingOneColumnLeftWithANewDepthInColumn14) {
    struct Case {
        float r;
        float column14;
    };
    // Column 14's new depth is r * 3000 + 100: 0 gives 100, 0.5 gives 1600, and the largest float
    // below 1 stays under 3100.
    for (const Case c : {Case{0.0F, 100}, Case{0.5F, 1600},
                         Case{0.99999994F, ui::single(0.99999994F * 3000.0 + 100)}}) {
        SCOPED_TRACE(c.r);
        const std::vector<float> before = ceilingDepths();
        fake.randoms.push_back(c.r);

        form().Timer1_Timer();

        for (int col = 0; col <= 13; ++col) {
            // Each of columns 0 to 13 takes its right neighbour's old depth.
            EXPECT_EQ(form().wall(col).height(), before[col + 1]) << "column " << col;
        }
        EXPECT_EQ(form().wall(14).height(), c.column14);
        EXPECT_GE(form().wall(14).height(), 100);
        EXPECT_LT(form().wall(14).height(), 3100);
        // The hidden column takes the Height of column 0's floor block.
        EXPECT_EQ(form().wall(15).height(), form().wall(16).height());
        EXPECT_EQ(form().wall(15).height(), 2970);
        for (int col = 0; col <= 15; ++col) {
            EXPECT_EQ(form().wall(col).top(), 0) << "column " << col;
        }
    }
}

TEST_F(Tick, CrashesOnlyWhenTheCeilingComesDownPastTheBoxsTop) {
    struct Case {
        float boxTop;
        bool crash;
    };
    // Column 1's ceiling is 2000 deep after the scroll. Its depth before the scroll does not
    // count: it is made deep enough to crash every case.
    for (const Case c : {Case{2001, false}, Case{2000, false}, Case{1999.5F, true},
                         Case{1999, true}, Case{0, true}}) {
        SCOPED_TRACE(c.boxTop);
        form().chances = 6;
        form().myself.setFillColor(yellow);
        // Column 1's own depth of 3000 would crash every case, so only column 2's depth, moved in
        // by the scroll, decides.
        form().wall(1).setHeight(3000);
        ceilingAboveBoxAfterScroll(2000, c.boxTop);
        fake.calls.clear();

        form().Timer1_Timer();

        // A crash adds event handling and a sleep after the draw.
        const std::vector<Call> crash = {Call::Randomize, Call::Rnd, Call::DoEvents, Call::Sleep};
        const std::vector<Call> noCrash = {Call::Randomize, Call::Rnd};
        EXPECT_EQ(fake.calls, c.crash ? crash : noCrash);
        EXPECT_EQ(form().chances, c.crash ? 5 : 6);
        // 4745 = 5175 - 420 - 10, which is the form's height less the box's height and a 10-twip
        // gap. Without a crash the box's top stays where it was.
        EXPECT_EQ(form().myself.top(), c.crash ? 4745 : c.boxTop);
    }
}

TEST_F(Tick, ACrashWithChancesLeftCostsOneAndDropsTheBoxOntoALoweredFloor) {
    struct Case {
        int chances;
        const char* caption;
    };
    // From 1 chance a crash leaves 0 without ending the game; from 255 it leaves 254.
    for (const Case c : {Case{1, "0 chances remaining"}, Case{6, "5 chances remaining"},
                         Case{255, "254 chances remaining"}}) {
        SCOPED_TRACE(c.chances);
        form().chances = c.chances;
        crashOnNextTick();
        fake.sleeps.clear();
        // While events are handled the box is red and still where it crashed.
        fake.duringDoEvents.push_back([this, c] {
            EXPECT_EQ(form().myself.fillColor(), red);
            EXPECT_EQ(form().myself.top(), 1999);
            EXPECT_EQ(form().chances, c.chances);
        });

        form().Timer1_Timer();

        const float H = form().boundary.height();
        EXPECT_EQ(form().chances, c.chances - 1);
        EXPECT_EQ(form().myself.fillColor(), yellow);
        EXPECT_EQ(form().myself.top(), H - form().myself.height() - 10);
        EXPECT_EQ(form().myself.top(), 4745);
        // Column 1's floor, wall(17), is set 10 above the bottom edge, so the 420-high box rests
        // on it.
        EXPECT_EQ(form().wall(17).top(), H - 10);
        EXPECT_EQ(form().wall(17).top(), 5165);
        EXPECT_EQ(fake.sleeps, std::vector<int>{250});
        EXPECT_TRUE(fake.messages.empty());
        EXPECT_EQ(form().lblChances.caption(), c.caption);
    }
}

TEST_F(Tick, ZeroChancesRemainingIsPlayableUntilTheNextCrash) {
    form().chances = 1;
    crashOnNextTick();
    // This crash takes the last chance, but play continues.
    form().Timer1_Timer();
    ASSERT_EQ(form().chances, 0);

    // The box rests below the deepest possible ceiling: ticks and keys go on.
    for (int i = 0; i < 20; ++i) {
        form().Timer1_Timer();
    }
    press(ui::vbKeyDown);
    EXPECT_EQ(form().lblChances.caption(), "0 chances remaining");
    EXPECT_TRUE(fake.messages.empty());

    crashOnNextTick();
    // With no chance left the crash ends the program: ProgramEnded is thrown and a single Game
    // Over message is shown.
    EXPECT_THROW(form().Timer1_Timer(), ProgramEnded);
    EXPECT_EQ(fake.messages.size(), 1U);
}

TEST_F(Tick, CaptionsShowTheScoreAndTheChancesAsPlainDecimals) {
    struct Case {
        std::int32_t score;
        int chances;
        const char* scoreCaption;
        const char* chancesCaption;
    };
    // The chances caption has no singular form: 1 shows as "1 chances remaining".
    const Case cases[] = {
        {0, 6, "You have scored 0 points upto now", "6 chances remaining"},
        {10040, 1, "You have scored 10040 points upto now", "1 chances remaining"},
        {1234567, 0, "You have scored 1234567 points upto now", "0 chances remaining"},
        {-80, 255, "You have scored -80 points upto now", "255 chances remaining"},
        {std::numeric_limits<std::int32_t>::max(), 10, "You have scored 2147483647 points upto now",
         "10 chances remaining"},
        {std::numeric_limits<std::int32_t>::min(), 100,
         "You have scored -2147483648 points upto now", "100 chances remaining"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scoreCaption);
        form().score = c.score;
        form().chances = c.chances;
        form().Timer1_Timer();
        EXPECT_EQ(form().lblScore.caption(), c.scoreCaption);
        EXPECT_EQ(form().lblChances.caption(), c.chancesCaption);
    }
}

// Key presses waiting when the crash paints the red box are handled inside the tick.
class KeyDuringCrash : public Tick {
protected:
    KeyDuringCrash() {
        // Every test in this group starts with a crash set up for the next tick.
        crashOnNextTick();
        // Low floors on both sides of the box, so either step goes ahead.
        form().wall(16).setTop(4000);
        form().wall(18).setTop(4000);
    }
    void pressDuringCrash(int keyCode) {
        // Queued into the fake's event handling, so the key is pressed while the crash has the box
        // painted red.
        fake.duringDoEvents.push_back([this, keyCode] { press(keyCode); });
    }
};

TEST_F(KeyDuringCrash, AStepThatEarnsAnExtraChanceSavesACrashAtZeroChances) {
    form().chances = 0;
    form().score = form().nextbonus - 5; // a step at 0 chances earns 10
    pressDuringCrash(ui::vbKeyRight);

    // The step reaches 10005, past 10000, which earns a chance and raises nextbonus to 20000. The
    // crash finishes after events and takes that chance back to 0 instead of ending the game.
    EXPECT_NO_THROW(form().Timer1_Timer());

    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(form().chances, 0); // earned one, then lost it
    EXPECT_EQ(form().nextbonus, 20000);
    EXPECT_EQ(fake.beeps, 1);
    EXPECT_EQ(form().myself.top(), 4745);
    EXPECT_EQ(form().lblScore.caption(), "You have scored 10005 points upto now");
    EXPECT_EQ(form().lblChances.caption(), "0 chances remaining");
}

TEST_F(KeyDuringCrash, TheCrashOverwritesWhereTheKeyPutTheBoxAndFloorButTheScoreCounts) {
    struct Case {
        int keyCode;
        int points; // at 3 chances a step is worth 20
    };
    // At 3 chances a step forward earns 20 and a step back costs 40; Up and Down score nothing.
    for (const Case c : {Case{ui::vbKeyDown, 0}, Case{ui::vbKeyUp, 0}, Case{ui::vbKeyRight, 20},
                         Case{ui::vbKeyLeft, -40}}) {
        SCOPED_TRACE(c.keyCode);
        crashOnNextTick();
        form().myself.setFillColor(yellow);
        form().chances = 3;
        form().score = 1000;
        form().wall(16).setTop(4000);
        form().wall(18).setTop(4000);
        // wall(17) starts above where the crash puts it, so its final top shows the crash's own
        // placement.
        form().wall(17).setTop(3000);
        pressDuringCrash(c.keyCode);

        form().Timer1_Timer();

        // Whatever the key moved, the crash then places the box and column 1's floor where it
        // always does.
        EXPECT_EQ(form().myself.top(), 4745);
        EXPECT_EQ(form().wall(17).top(), 5165);
        EXPECT_EQ(form().score, 1000 + c.points);
        EXPECT_EQ(form().chances, 2);
        EXPECT_EQ(form().lblScore.caption(),
                  QString("You have scored %1 points upto now").arg(1000 + c.points));
    }
}

TEST_F(KeyDuringCrash, F1StopsTheTickAndTheCrashFinishesOnceTheHelpWindowCloses) {
    form().chances = 3;
    // Runs while the help window is open, with the crash paused inside it.
    onHelp = [this] {
        EXPECT_EQ(form().Timer1.interval(), 0);
        EXPECT_FALSE(form().Timer1.isActive());
        // The crash sequence waits behind the help window.
        EXPECT_EQ(form().chances, 3);
        EXPECT_EQ(form().myself.fillColor(), red);
        EXPECT_TRUE(fake.sleeps.empty());
        form().Timer1.setInterval(savedinterval); // what the Close button does
    };
    pressDuringCrash(ui::vbKeyF1);

    form().Timer1_Timer();

    EXPECT_EQ(helpShown, 1);
    // F1 saved the running 1000 ms interval before stopping the tick.
    EXPECT_EQ(savedinterval, 1000);
    EXPECT_EQ(form().chances, 2);
    EXPECT_EQ(form().myself.fillColor(), yellow);
    EXPECT_EQ(form().myself.top(), 4745);
    EXPECT_EQ(fake.sleeps, std::vector<int>{250});
    EXPECT_EQ(form().Timer1.interval(), 1000);
}

TEST_F(Tick, RunsOnlyWhileTheIntervalIsNotZeroAndTimer2NeverRuns) {
    EXPECT_FALSE(form().Timer2.isActive());
    // Stopped, not merely slow: no timer is armed, so no tick can come.
    form().Timer1.setInterval(0);
    testing_support::expectRunsEvery(form().Timer1, 0);

    // Set again, the tick runs.
    const int randomizeBefore = fake.randomizeCount;
    // A 1 ms interval lets real ticks arrive quickly. qWaitFor returns once a tick has rewritten
    // the score caption.
    form().Timer1.setInterval(1);
    testing_support::expectRunsEvery(form().Timer1, 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form().lblScore.caption() != "Score"; }));
    // Stopped again before the checks so that no later tick runs during them.
    form().Timer1.setInterval(0);
    EXPECT_GT(fake.randomizeCount, randomizeBefore);
    EXPECT_EQ(form().lblChances.caption(), "6 chances remaining");
    // Each tick copies wall(16)'s 2970 into column 15.
    EXPECT_EQ(form().wall(15).height(), 2970);
    EXPECT_FALSE(form().Timer2.isActive());
}

} // namespace
