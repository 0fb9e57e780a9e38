#include "support/fake_services.h"

#include <cstdio>
#include <cstdlib>

namespace testing_support {

void FakeServices::randomize() {
    ++randomizeCount;
    // Reproducible: reseeded from the count instead of the clock.
    generator_.reseed(static_cast<std::uint64_t>(randomizeCount));
}

float FakeServices::rnd() {
    ++rndCount;
    if (randoms.empty()) {
        return generator_.next();
    }
    const float r = randoms.front();
    randoms.pop_front();
    return r;
}

void FakeServices::doEvents() {
    ++doEventsCount;
    if (!duringDoEvents.empty()) {
        const auto action = std::move(duringDoEvents.front());
        duringDoEvents.pop_front();
        action();
    }
}

void FakeServices::messageBox(const QString& text, ui::MessageStyle style, const QString& title) {
    messages.push_back({text, style, title});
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
        std::_Exit(status);
    }
    throw ProgramEnded{status};
}

} // namespace testing_support
