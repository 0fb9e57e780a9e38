/*
 * Records each service call: every method first appends its kind to calls, then bumps a counter or
 * stores its argument, so a test can check both totals and order. Random numbers come from the
 * randoms script first and then from the generator, which randomize reseeds from its own count.
 * DoEvents and message boxes each run at most one queued action per call. End throws ProgramEnded,
 * or with endForReal prints the record to standard error and exits.
 */
#include "support/fake_services.h"

#include <cstdio>
#include <cstdlib>

namespace testing_support {

void PrintTo(Call call, std::ostream* os) {
    switch (call) {
    case Call::Randomize:
        *os << "Randomize";
        return;
    case Call::Rnd:
        *os << "Rnd";
        return;
    case Call::Beep:
        *os << "Beep";
        return;
    case Call::DoEvents:
        *os << "DoEvents";
        return;
    case Call::Sleep:
        *os << "Sleep";
        return;
    case Call::MessageBox:
        *os << "MessageBox";
        return;
    }
}

void FakeServices::randomize() {
    calls.push_back(Call::Randomize);
    ++randomizeCount;
    // Reproducible: reseeded from the count instead of the clock.
    generator_.reseed(static_cast<std::uint64_t>(randomizeCount));
}

float FakeServices::rnd() {
    calls.push_back(Call::Rnd);
    ++rndCount;
    // Scripted values come first: randoms {0.5} gives 0.5, then generator values.
    if (randoms.empty()) {
        return generator_.next();
    }
    const float r = randoms.front();
    randoms.pop_front();
    return r;
}

void FakeServices::beep() {
    calls.push_back(Call::Beep);
    ++beeps;
}

void FakeServices::doEvents() {
    calls.push_back(Call::DoEvents);
    ++doEventsCount;
    if (!duringDoEvents.empty()) {
        // The action is moved out and popped before it runs, so an action that calls doEvents
        // again gets the next queued action, not itself.
        const auto action = std::move(duringDoEvents.front());
        duringDoEvents.pop_front();
        action();
    }
}

void FakeServices::sleep(int milliseconds) {
    calls.push_back(Call::Sleep);
    sleeps.push_back(milliseconds);
}

void FakeServices::messageBox(const QString& text, ui::MessageStyle style, const QString& title) {
    calls.push_back(Call::MessageBox);
    messages.push_back({text, style, title});
    if (!duringMessageBox.empty()) {
        const auto action = std::move(duringMessageBox.front());
        duringMessageBox.pop_front();
        action();
    }
}

void FakeServices::end(int status) {
    if (endForReal) {
        for (const Message& m : messages) {
            std::fprintf(stderr, "message [%s] %s: %s\n",
                         m.style == ui::MessageStyle::Information ? "information" : "critical",
                         qUtf8Printable(m.title), qUtf8Printable(m.text));
        }
        std::fprintf(stderr, "sleeps: %zu\n", sleeps.size());
        std::fflush(stderr);
        // _Exit runs no destructors or exit handlers, which is why standard error is flushed just
        // above.
        std::_Exit(status);
    }
    throw ProgramEnded{status};
}

} // namespace testing_support
