#pragma once

#include "ui/random.h"
#include "ui/services.h"

#include <QString>

#include <deque>
#include <functional>
#include <ostream>
#include <vector>

namespace testing_support {

// The services a handler called, in the order it called them.
enum class Call { Randomize, Rnd, Beep, DoEvents, Sleep, MessageBox };
void PrintTo(Call call, std::ostream* os);

// Thrown by FakeServices::end so a test can see that the program ended and that nothing after
// it ran.
struct ProgramEnded {
    int status;
};

// Run-time services for tests: scripted random numbers (a fixed-state generator once the script
// runs out), no real sleeping, recorded beeps, sleeps and message boxes, scripted actions run
// inside DoEvents and while a message box is open, and an End that throws ProgramEnded (or, with
// endForReal, prints what was recorded to standard error and exits, for death tests).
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
    // Actions for the next message boxes: each runs while its box is open.
    std::deque<std::function<void()>> duringMessageBox;
    bool endForReal = false;

    // Every call in order: what the counts below cannot show, such as a reseeding that comes
    // after the draw instead of before it.
    std::vector<Call> calls;
    int randomizeCount = 0;
    int rndCount = 0;
    int beeps = 0;
    int doEventsCount = 0;
    std::vector<int> sleeps;
    std::vector<Message> messages;

    void randomize() override;
    float rnd() override;
    void beep() override;
    void doEvents() override;
    void sleep(int milliseconds) override;
    void messageBox(const QString& text, ui::MessageStyle style, const QString& title) override;
    [[noreturn]] void end(int status) override;

private:
    ui::RandomGenerator generator_;
};

} // namespace testing_support
