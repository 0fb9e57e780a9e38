#pragma once

#include "game/form1.h"

namespace bench {

// The game window as the player first sees it: playfield built, window shown, on the real
// run-time services. Its tick is stopped, so handlers run only when a benchmark calls them.
// Built at the first call and kept until closeGameWindow().
game::Form1& gameWindow();

// Destroys the game window; main calls it while the application object still exists.
void closeGameWindow();

} // namespace bench
