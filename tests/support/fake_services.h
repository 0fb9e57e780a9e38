#pragma once

#include "ui/random.h"
#include "ui/services.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace testing_support {

// Thrown by FakeServices::end so a test can see that the program ended and that nothing after
// it ran.
struct ProgramEnded {
    int status;
};

// Run-time services for tests: scripted random numbers (a fixed-state generator once the script
// runs out), no real sleeping, recorded beeps, sleeps and message boxes, scripted actions run
// inside DoEvents, and an End that throws ProgramEnded (or, with endForReal, prints what was
// recorded to standard error and exits, for death tests).
class FakeServices final : public ui::Services {
public:
    struct Message {
        QString text;
        ui::MessageStyle style;
        QString title;
    };

    std::deque<float> randoms;
    // Actions for the next DoEvents calls: each call runs and removes the front one.
    std::deque<std::function<void()>> duringDoEvents;
    bool endForReal = false;

    int randomizeCount = 0;
    int rndCount = 0;
    int beeps = 0;
    int doEventsCount = 0;
    std::vector<int> sleeps;
    std::vector<Message> messages;

    void randomize() override;
    float rnd() override;
    void beep() override { ++beeps; }
    void doEvents() override;
    void sleep(int milliseconds) override { sleeps.push_back(milliseconds); }
    void messageBox(const QString& text, ui::MessageStyle style, const QString& title) override;
    [[noreturn]] void end(int status) override;

private:
    ui::RandomGenerator generator_;
};

} // namespace testing_support
