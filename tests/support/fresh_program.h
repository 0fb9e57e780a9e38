#pragma once

#include "game/identity.h"
#include "ui/program.h"

namespace testing_support {

// A program of the test's own, in place for its lifetime: it counts only the windows the test
// loads, and ends when the last of them is unloaded.
struct FreshProgram {
    ui::Program program{game::identity()};
    ui::ScopedProgram inPlace{program};

    int loadedWindows() const { return program.loadedWindows(); }
};

} // namespace testing_support
