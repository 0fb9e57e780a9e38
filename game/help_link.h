#pragma once

#include "ui/numbers.h"

#include <functional>

namespace game {

// What the game window needs from the startup module for the F1 pause: the place where the
// tick interval is kept while the help window is open, and the help window itself.
struct HelpLink {
    ui::Integer& savedinterval;
    // Shows the help window modally and returns once it has been unloaded.
    std::function<void()> showHelpModal;
};

} // namespace game
