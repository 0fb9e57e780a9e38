#pragma once

#include "ui/random.h"
#include "ui/services.h"

namespace ui {

// The services of a real run on the desktop.
class DesktopServices final : public Services {
public:
    void randomize() override { random_.randomize(); }
    float rnd() override { return random_.next(); }
    void beep() override;
    void doEvents() override;
    void sleep(int milliseconds) override;
    void messageBox(const QString& text, MessageStyle style, const QString& title) override;
    [[noreturn]] void end(int status) override;

private:
    RandomGenerator random_;
};

} // namespace ui
