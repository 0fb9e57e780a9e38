#include "game/identity.h"
#include "ui/program.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Tests run without a screen: the offscreen platform, with a real QApplication so that
// windows, timers and events behave as in the game.
int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    // Death tests start the test binary afresh, so the child builds its own QApplication.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QApplication app(argc, argv);
    // Windows are loaded in the game's program, unless a test puts one of its own in place.
    ui::Program program(game::identity());
    const ui::ScopedProgram inPlace(program);
    return RUN_ALL_TESTS();
}
