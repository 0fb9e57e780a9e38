#pragma once

#include <memory>

namespace desktop {

class SoundTheme;

// The desktop's bell: the sound theme's "bell" event, or QApplication::beep where the sound
// theme cannot play it.
class Bell {
public:
    Bell();
    ~Bell();
    Bell(const Bell&) = delete;
    Bell& operator=(const Bell&) = delete;

    void ring();

private:
    // Loaded at the first ring rather than at start-up: it brings half a dozen libraries of its
    // own, and the help window, which comes first, needs none of them.
    std::unique_ptr<SoundTheme> theme_;
};

} // namespace desktop
