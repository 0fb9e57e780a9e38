/*
 * Checks the playfield a freshly loaded Form1 builds: its starting counters, 16 columns of ceiling
 * and floor blocks, the box and the stacking order. The fixture supplies the loaded form and fake
 * services that record each call. One test builds a second form on scripted random numbers to tie
 * each block to its draw. Another runs a separate program twice to show the opening layout repeats
 * from one process to the next.
 */
#include "support/game_fixture.h"

#include <QProcess>

#include <algorithm>
#include <vector>

namespace {

using testing_support::GameFixture;

class Playfield : public GameFixture {};

TEST_F(Playfield, CountersStartAsAGameBegins) {
    EXPECT_EQ(form().maxwalls, 15);
    EXPECT_EQ(form().chances, 6);
    EXPECT_EQ(form().nextbonus, 10000);
    EXPECT_EQ(form().score, 0);
    // 15 ceilings, then 15 floors, from the generator's fixed start: never reseeded.
    EXPECT_EQ(fake.calls, std::vector<testing_support::Call>(30, testing_support::Call::Rnd));
}

TEST_F(Playfield, EveryColumnHasACeilingAndAFloorBlockInPlace) {
    const float H = form().boundary.height();
    // Columns 0 to 15: the ceilings are wall(0..15) and the floors wall(16..31), so wall(32) is
    // the first index never loaded.
    for (int c = 0; c <= 15; ++c) {
        SCOPED_TRACE(c);
        const ui::Shape& ceiling = form().wall(c);
        const ui::Shape& floor = form().wall(16 + c);
        for (const ui::Shape* block : {&ceiling, &floor}) {
            EXPECT_TRUE(block->visible());
            // Columns touch edge to edge: column 3 starts at 1395.
            EXPECT_EQ(block->left(), 465.0F * c);
            EXPECT_EQ(block->width(), 465);
            EXPECT_TRUE(block->outlined());
        }
        EXPECT_EQ(ceiling.top(), 0);
        EXPECT_EQ(ceiling.fillColor(), 255);
        EXPECT_EQ(ceiling.fillStyle(), ui::FillStyle::HorizontalLine);
        EXPECT_EQ(floor.fillColor(), 16512);
        EXPECT_EQ(floor.fillStyle(), ui::FillStyle::Solid);
        // Column 0's blocks are fixed at 2970. Every other ceiling is drawn below 3000, and every
        // other floor is 20000 tall so it reaches past the bottom edge.
        if (c == 0) {
            EXPECT_EQ(ceiling.height(), 2970);
            EXPECT_EQ(floor.height(), 2970);
            EXPECT_EQ(floor.top(), H - 2970);
        } else {
            EXPECT_GE(ceiling.height(), 0);
            EXPECT_LT(ceiling.height(), 3000);
            EXPECT_EQ(floor.height(), 20000);
        }
        if (c == 1) {
            EXPECT_EQ(floor.top(), H - 1); // whatever was drawn for it
        } else if (c >= 2) {
            // From column 2 on, each floor's top lies within 2000 of the bottom edge.
            EXPECT_GT(floor.top(), H - 2000);
            EXPECT_LE(floor.top(), H);
        }
    }
    EXPECT_FALSE(form().wall.isLoaded(32));
}

TEST_F(Playfield, TakesTheDrawnNumbersInOrder) {
    // A second window on scripted numbers: ceilings of columns 1..15, then floors 1..15.
    testing_support::FakeServices scripted;
    for (int i = 1; i <= 30; ++i) {
        // Multiples of 1/32 are exact in float, so the expected sizes can be compared with
        // EXPECT_EQ.
        scripted.randoms.push_back(static_cast<float>(i) / 32);
    }
    ui::ScopedServices scope(scripted);
    ui::Integer saved;
    game::Form1 other(game::HelpLink{saved, [] {}});
    other.load();
    for (int c = 1; c <= 15; ++c) {
        // Draw c sets ceiling c: column 1 gets 1/32 * 3000 = 93.75.
        EXPECT_EQ(other.wall(c).height(), ui::single(c / 32.0F * 3000.0)) << c;
    }
    for (int c = 2; c <= 15; ++c) {
        // Floor c takes draw 15 + c, measured up from 5175, the form's height: column 2 gets 5175
        // - 17/32 * 2000 = 4112.5. Column 1 is left out because its top is H - 1.
        EXPECT_EQ(other.wall(16 + c).top(), ui::single(5175 - (15 + c) / 32.0F * 2000.0)) << c;
    }
}

TEST_F(Playfield, TheBoxKeepsItsDesignAndEveryLoadedBlockLiesAboveIt) {
    const ui::Shape& box = form().myself;
    EXPECT_EQ(box.left(), 485);
    EXPECT_EQ(box.top(), 4005);
    EXPECT_EQ(box.width(), 435);
    EXPECT_EQ(box.height(), 420);
    EXPECT_EQ(box.fillColor(), 65535);
    EXPECT_FALSE(box.outlined());

    // Back to front: the photograph, wall(0), the box, then the blocks in the order built.
    std::vector<const ui::Control*> expected = {&form().Image1, &form().wall(0), &box};
    for (int i = 1; i <= 31; ++i) {
        expected.push_back(&form().wall(i));
    }
    const auto& order = form().boundary.zOrder();
    // The four-iterator std::equal also fails when the lengths differ, so an extra or missing
    // control is caught.
    EXPECT_TRUE(std::equal(order.begin(), order.end(), expected.begin(), expected.end()));
}

// Runs the PRINT_PLAYFIELD program twice, allowing up to 30 seconds each, and expects two
// identical outputs of 32 lines.
TEST(OpeningPlayfield, IsTheSameInTwoSeparateProcesses) {
    const auto run = [] {
        QProcess process;
        process.start(QStringLiteral(PRINT_PLAYFIELD), {});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        return process.readAllStandardOutput();
    };
    const QByteArray first = run();
    EXPECT_EQ(first.count('\n'), 32);
    EXPECT_EQ(first, run());
}

} // namespace
