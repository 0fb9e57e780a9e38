#pragma once

#include <functional>

namespace testing_support {

// How the player leaves a help window: its Close button or the title-bar close box.
enum class Leave { CloseButton, CloseBox };

// Queued before a help window opens: once it is up (modal), runs whileOpen and then leaves it
// the way a player would, unless whileOpen has closed it already. It waits for the window over
// a few rounds of events. It fails the running test when the window does not open modally or
// does not close, and then closes it, so that the modal loop waiting on it comes back.
void leaveHelpWindow(Leave how, std::function<void()> whileOpen = {}, int rounds = 100);

} // namespace testing_support
