#pragma once

namespace desktop {

// Rings the desktop's bell: the sound theme's "bell" event, or the toolkit's beep where the
// sound theme cannot play it.
void ringBell();

} // namespace desktop
