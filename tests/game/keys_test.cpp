/*
 * Tests the key handler, both called directly through Form_KeyDown and reached through Qt key
 * events. Down and Up move the box, Right and Left step by scrolling the floors and changing the
 * score, and F1 pauses the tick while help shows. Cases that need identical starting points build
 * a SeparateGame each. The others use the shared fixture and its press helper, with floors and
 * ceilings set just before the key so the outcome is known.
 */
#include "game/game_state.h"
#include "support/game_fixture.h"
#include "ui/keys.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

using game_testing::changedBetween;
using game_testing::SeparateGame;
using game_testing::State;
using game_testing::stateOf;
using testing_support::Call;
using testing_support::GameFixture;

// Short names for the key codes the handler compares against.
constexpr int Down = ui::vbKeyDown;
constexpr int Up = ui::vbKeyUp;
constexpr int Right = ui::vbKeyRight;
constexpr int Left = ui::vbKeyLeft;
constexpr int F1 = ui::vbKeyF1;

class Keys : public GameFixture {
protected:
    // Floors of columns 0, 1 and 2 low enough for any step.
    void openFloorsAroundTheBox() {
        // Elements 16 to 18 are the floors of columns 0 to 2; a top of 5000 lies below the box in
        // any case these tests set up.
        for (int i = 16; i <= 18; ++i) {
            form().wall(i).setTop(5000);
        }
    }
    // The stacking lists controls back to front, so the last one is drawn in front.
    bool boxInFront() { return form().boundary.zOrder().back() == &form().myself; }

    // The result is indexed by column: element 16 + c is the floor of column c.
    std::vector<float> floorTops() {
        std::vector<float> tops;
        for (int c = 0; c <= 15; ++c) {
            tops.push_back(form().wall(16 + c).top());
        }
        return tops;
    }
};

// The block a case sets before the key press.
enum class Block { FloorUnder, CeilingAbove, FloorAhead, FloorBehind, None };

// The element numbers put the box in column 1: its own floor is 17 and its ceiling 1, the floor
// ahead is column 2's (18) and the floor behind is column 0's (16).
void setBlock(game::Form1& form, Block block, float value) {
    switch (block) {
    case Block::FloorUnder:
        form.wall(17).setTop(value);
        break;
    case Block::CeilingAbove:
        form.wall(1).setHeight(value);
        break;
    case Block::FloorAhead:
        form.wall(18).setTop(value);
        break;
    case Block::FloorBehind:
        form.wall(16).setTop(value);
        break;
    case Block::None:
        break;
    }
}

// With the box's bottom at 3420, a floor at 3570 leaves a gap of 150, which is less than the 200 a
// Down moves, so the box lands on it with top 3150. A floor at 3415 has sunk 5 into the box, and
// Down lifts it to 2995. A ceiling of height 2899 is 101 above the box, so Up moves it 100 to
// 2900. A step allows a floor up to 10 above the box's bottom and refuses 10.5. A step right
// scores 40 and a step left costs 80.
TEST(KeyPress, MovesAndStepsAtAndAroundEveryLimit) {
    // The box's Top is 3000 and its bottom edge 3420 at the start of each case; the other
    // blocks stand well clear of it.
    struct Case {
        const char* name;
        int key;
        Block block;
        float value;
        float top;  // the box's Top afterwards
        bool goes;  // the key acts: the box comes to the front, a step scrolls and scores
        int points; // score change at 6 chances
    };
    const Case cases[] = {
        {"down, gap 201: 200 down", Down, Block::FloorUnder, 3621, 3200, true, 0},
        {"down, gap 200.5: 200 down", Down, Block::FloorUnder, 3620.5F, 3200, true, 0},
        {"down, gap 200: onto the floor", Down, Block::FloorUnder, 3620, 3200, true, 0},
        {"down, gap 150: onto the floor", Down, Block::FloorUnder, 3570, 3150, true, 0},
        {"down, gap 50: onto the floor", Down, Block::FloorUnder, 3470, 3050, true, 0},
        {"down, on the floor: stays", Down, Block::FloorUnder, 3420, 3000, true, 0},
        {"down, sunk 5: lifted", Down, Block::FloorUnder, 3415, 2995, true, 0},
        {"down, sunk 10: lifted", Down, Block::FloorUnder, 3410, 2990, true, 0},
        {"up, 1 twip clear: 100 up", Up, Block::CeilingAbove, 2899, 2900, true, 0},
        {"up, exactly 100 clear: stays", Up, Block::CeilingAbove, 2900, 3000, true, 0},
        {"up, 50 clear: stays", Up, Block::CeilingAbove, 2950, 3000, true, 0},
        {"right, floor ahead lower", Right, Block::FloorAhead, 5000, 3000, true, 40},
        {"right, floor ahead level", Right, Block::FloorAhead, 3420, 3000, true, 40},
        {"right, floor ahead 10 up", Right, Block::FloorAhead, 3410, 3000, true, 40},
        {"right, floor ahead 10.5 up", Right, Block::FloorAhead, 3409.5F, 3000, false, 0},
        {"right, floor ahead 11 up", Right, Block::FloorAhead, 3409, 3000, false, 0},
        {"right, floor ahead 1000 up", Right, Block::FloorAhead, 2420, 3000, false, 0},
        {"left, floor behind lower", Left, Block::FloorBehind, 5000, 3000, true, -80},
        {"left, floor behind 10 up", Left, Block::FloorBehind, 3410, 3000, true, -80},
        {"left, floor behind 10.5 up", Left, Block::FloorBehind, 3409.5F, 3000, false, 0},
        {"left, floor behind 11 up", Left, Block::FloorBehind, 3409, 3000, false, 0},
        {"unknown key 0", 0, Block::None, 0, 3000, true, 0},
        {"A", 65, Block::None, 0, 3000, true, 0},
        {"space", 32, Block::None, 0, 3000, true, 0},
        {"Shift alone", 16, Block::None, 0, 3000, true, 0},
        {"F2", 113, Block::None, 0, 3000, true, 0},
        {"F1, after the help window closed", F1, Block::None, 0, 3000, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, each game is destroyed before the next is built, which keeps
        // to the one-at-a-time rule of SeparateGame.
        SeparateGame game;
        game::Form1& form = game.form;
        form.myself.setTop(3000);
        // The ceiling ends at 1000 and the floors lie at 4000 or below, all clear of the box from
        // 3000 to 3420 until setBlock moves the one block a case tests.
        form.wall(1).setHeight(1000);
        form.wall(16).setTop(4000);
        form.wall(17).setTop(5000);
        form.wall(18).setTop(4000);
        setBlock(form, c.block, c.value);
        const State before = stateOf(form);
        game.fake.calls.clear();
        // Only Right and Left are steps; every other key at most moves the box or shows help.
        const bool step = c.key == Right || c.key == Left;

        // The handler takes its arguments as ui::Integer references, so the key code lives in a
        // variable whose value is checked again afterwards.
        ui::Integer code = c.key;
        ui::Integer shift = 0;
        form.Form_KeyDown(code, shift);

        EXPECT_EQ(form.myself.top(), c.top);
        EXPECT_EQ(form.score, c.points);
        EXPECT_EQ(form.boundary.zOrder().back() == &form.myself, c.goes);
        // A step reseeds, then draws its one number; nothing else calls a service.
        const std::vector<Call> stepCalls = {Call::Randomize, Call::Rnd};
        // Service calls are expected only from a step that goes ahead; a refused step calls
        // nothing.
        EXPECT_EQ(game.fake.calls, step && c.goes ? stepCalls : std::vector<Call>{});
        EXPECT_EQ(code, c.key); // the handler leaves the key code alone
        const auto changed = changedBetween(before, stateOf(form));
        // A refused step leaves every entry unchanged, the stacking included, so the box does not
        // even come to the front.
        if (!c.goes) {
            EXPECT_TRUE(changed.empty()) << ::testing::PrintToString(changed);
        } else if (!step && c.key != F1) {
            // Up, Down and the other keys: at most the box's Top and its place in the stacking.
            for (const std::string& name : changed) {
                EXPECT_TRUE(name == "myself.top" || name == "zOrder") << name;
            }
        }
    }
}

// The onHelp checks run while help is showing: by then the interval has been saved and the timer
// stopped, and the box is not yet in front. Both assertions after the press show that it comes to
// the front only once help returns.
TEST_F(Keys, F1PausesTheTickShowsHelpAndThenBringsTheBoxToTheFront) {
    form().Timer1.setInterval(729);
    onHelp = [this] {
        EXPECT_EQ(savedinterval, 729);
        EXPECT_EQ(form().Timer1.interval(), 0);
        EXPECT_FALSE(form().Timer1.isActive());
        EXPECT_FALSE(boxInFront());
    };
    press(F1);
    EXPECT_EQ(helpShown, 1);
    EXPECT_TRUE(boxInFront());
}

// The properties that differ between two states, with their values afterwards.
State changesBetween(const State& before, const State& after) {
    State changes;
    for (const std::string& name : changedBetween(before, after)) {
        changes[name] = after.contains(name) ? after.at(name) : "(none)";
    }
    return changes;
}

// Each run goes through QApplication::sendEvent, the same path a real key takes. Comparing each
// result with a run of an unknown key cancels out the box coming to the front, so each case lists
// only what its key changes. Every modifier combination must then give a state equal to the plain
// key's, entry for entry.
TEST(KeyPress, EachKeyActsAloneAndWithShiftCtrlOrAltAlike) {
    // Each run starts a fresh game on fresh fake services, so equal runs draw equal numbers.
    const auto run = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        SeparateGame game;
        // Low floors all round, so the steps go ahead, and a new floor of 3000.
        for (int i = 16; i <= 31; ++i) {
            game.form.wall(i).setTop(5000);
        }
        // By the cases of NewFloorsLieFrom2500To4500 (0 gives 2500, 0.5 gives 3500), 0.25 falls a
        // quarter of the way and gives the new floor of 3000 seen in the cases below.
        game.fake.randoms.push_back(0.25F);
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&game.form, &event);
        State state = stateOf(game.form);
        state["helpShown"] = std::to_string(game.helpShown);
        state["beeps"] = std::to_string(game.fake.beeps);
        return state;
    };
    // A key the game does not know only brings the box to the front; against that, each key
    // changes exactly these properties, to these values.
    const State untouched = run(Qt::Key_unknown, Qt::NoModifier);
    struct Case {
        Qt::Key key;
        State changes;
    };
    // Right changes elements 29 and 30, the floors of columns 13 and 14. Left changes element 15,
    // the hidden ceiling, and element 16, the floor of column 0.
    const Case cases[] = {
        {Qt::Key_Down, {{"myself.top", "4205"}}},
        {Qt::Key_Up, {{"myself.top", "3905"}}},
        {Qt::Key_Right, {{"wall(29).top", "3000"}, {"wall(30).top", "3000"}, {"score", "40"}}},
        {Qt::Key_Left, {{"wall(15).top", "3000"}, {"wall(16).top", "3000"}, {"score", "-80"}}},
        {Qt::Key_F1, {{"Timer1.interval", "0"}, {"Timer1.active", "false"}, {"helpShown", "1"}}},
    };
    for (const Case& c : cases) {
        const State alone = run(c.key, Qt::NoModifier);
        EXPECT_EQ(changesBetween(untouched, alone), c.changes) << c.key;
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
              Qt::ShiftModifier | Qt::ControlModifier, Qt::KeyboardModifiers(Qt::AltModifier)}) {
            EXPECT_EQ(run(c.key, modifiers), alone) << c.key << " with " << modifiers.toInt();
        }
    }
}

// After the step, columns 0 to 12 each hold the floor of the column to their right. Columns 13 and
// 14 both hold the new floor of 3000, column 15 keeps its own, and the hidden ceiling stays at top
// 0.
TEST_F(Keys, AStepForwardScrollsTheFloorLeftWithANewFloorInColumn14) {
    form().wall(18).setTop(5000);
    const std::vector<float> before = floorTops();
    fake.randoms.push_back(0.25F);

    press(Right);

    const std::vector<float> after = floorTops();
    for (int c = 0; c <= 12; ++c) {
        EXPECT_EQ(after[c], before[c + 1]) << "column " << c;
    }
    EXPECT_EQ(after[13], 3000);
    EXPECT_EQ(after[14], 3000);
    EXPECT_EQ(after[15], before[15]);
    EXPECT_EQ(form().wall(15).top(), 0);
}

// After the step back, column 0 gets the new floor and columns 1 to 13 each take the floor from
// their left. Columns 14 and 15 are unchanged, and the hidden ceiling block, element 15, takes the
// new top of 3000.
TEST_F(Keys, AStepBackScrollsTheFloorRightThroughTheHiddenCeilingBlock) {
    form().wall(16).setTop(5000);
    const std::vector<float> before = floorTops();
    fake.randoms.push_back(0.25F);

    press(Left);

    const std::vector<float> after = floorTops();
    EXPECT_EQ(after[0], 3000);
    for (int c = 1; c <= 13; ++c) {
        EXPECT_EQ(after[c], before[c - 1]) << "column " << c;
    }
    EXPECT_EQ(after[14], before[14]);
    EXPECT_EQ(after[15], before[15]);
    EXPECT_EQ(form().wall(15).top(), 3000);
}

TEST_F(Keys, NewFloorsLieFrom2500To4500) {
    struct Case {
        float r;
        float top;
    };
    // The largest number the generator can give rounds up to 4500 in single precision.
    for (const Case c : {Case{0.0F, 2500}, Case{0.5F, 3500}, Case{0.99999994F, 4500}}) {
        SCOPED_TRACE(c.r);
        // Each step scrolls the floors, so they are lowered again before every press to keep the
        // step from being refused.
        openFloorsAroundTheBox();
        fake.randoms.push_back(c.r);
        press(Right);
        EXPECT_EQ(form().wall(30).top(), c.top);
        openFloorsAroundTheBox();
        fake.randoms.push_back(c.r);
        press(Left);
        EXPECT_EQ(form().wall(15).top(), c.top);
    }
}

TEST_F(Keys, TheHiddenCeilingBlockKeepsItsTopThroughLaterTicks) {
    form().wall(16).setTop(5000);
    // No number is scripted here, so only the range 2500 to 4500 is known, not the exact top.
    press(Left); // a number from the generator, not a scripted one
    const float top = form().wall(15).top();
    EXPECT_GE(top, 2500);
    EXPECT_LE(top, 4500);

    // Over five ticks the hidden ceiling keeps its top and a height of 2970, while the tops of
    // ceilings 0 to 14 stay at 0.
    for (int i = 0; i < 5; ++i) {
        form().Timer1_Timer();
        EXPECT_EQ(form().wall(15).top(), top);
        EXPECT_EQ(form().wall(15).height(), 2970);
        for (int c = 0; c <= 14; ++c) {
            EXPECT_EQ(form().wall(c).top(), 0) << "column " << c;
        }
    }
}

} // namespace
