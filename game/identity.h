#pragma once

#include "ui/program.h"

namespace game {

// The game as players and desktops know it, which main hands to the runtime at start-up.
ui::ProgramInfo identity();

} // namespace game
