// A held key's repeats that pile up while the program is not reading its queue reach the
// key-down handler as one key-down; separate presses all reach it. Each case is a run of key
// events with the window system's time of each and the time the program read it.
#include "desktop/key_repeats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int up = 0x01000013;
constexpr int down = 0x01000015;

struct Event {
    enum Kind { Press, Release, FlaggedRepeat } kind;
    int key;
    std::uint32_t madeAt; // the window system's clock
    std::int64_t readAt;  // the program's clock
};

// The window system's clock runs this far behind the program's, and reading takes 1 ms.
constexpr std::int64_t clocksApart = 500'000;

using Events = std::vector<Event>;

// Each made at `at` and read at once.
Events press(int key, std::uint32_t at) {
    return {{Event::Press, key, at, at + clocksApart + 1}};
}
Events release(int key, std::uint32_t at) {
    return {{Event::Release, key, at, at + clocksApart + 1}};
}
// A held key's repeat as the window system flags it.
Events flaggedRepeat(int key, std::uint32_t at) {
    return {{Event::FlaggedRepeat, key, at, at + clocksApart + 1}};
}
// A held key's repeat as X sends it: a release and a press at the same moment.
Events xRepeat(int key, std::uint32_t at) {
    return {release(key, at)[0], press(key, at)[0]};
}
// The events read late, all at once, after the program was blocked until `until`.
Events readAt(std::int64_t until, Events events) {
    for (Event& e : events) {
        e.readAt = until + clocksApart;
    }
    return events;
}
Events operator+(Events a, const Events& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The keys whose presses reached the key-down handler, as a string: "U" for Up, "D" for Down.
std::string keyDowns(const Events& events) {
    desktop::KeyRepeats repeats;
    std::string seen;
    for (const Event& e : events) {
        const desktop::DeliveredKey delivered{e.kind != Event::Release, e.key, e.madeAt,
                                              e.kind == Event::FlaggedRepeat};
        if (repeats.isKeyDown(delivered, e.readAt)) {
            seen += e.key == up ? "U" : "D";
        }
    }
    return seen;
}

TEST(KeyRepeats, MergeOnlyWhatPiledUpWhileTheProgramWasNotReading) {
    struct Case {
        const char* what;
        Events events;
        std::string keyDowns;
    };
    const Case cases[] = {
        {"repeats read as they come each arrive",
         press(up, 1000) + xRepeat(up, 1250) + xRepeat(up, 1283) + xRepeat(up, 1316), "UUUU"},
        {"repeats made during a 250 ms block arrive as one key-down",
         press(up, 1000) +
             readAt(1550, xRepeat(up, 1300) + xRepeat(up, 1333) + xRepeat(up, 1366) +
                              xRepeat(up, 1399) + xRepeat(up, 1432) + xRepeat(up, 1465) +
                              xRepeat(up, 1498) + xRepeat(up, 1531)),
         "UU"},
        {"and the repeat goes on after it",
         press(up, 1000) + readAt(1550, xRepeat(up, 1300) + xRepeat(up, 1333)) + xRepeat(up, 1564) +
             xRepeat(up, 1597),
         "UUUU"},
        {"repeats the window system flags, or sends as presses alone, merge the same way",
         press(up, 1000) + readAt(1550, flaggedRepeat(up, 1300) + flaggedRepeat(up, 1333) +
                                            press(up, 1366) + press(up, 1399)),
         "UU"},
        {"a press made during the block takes its repeats in",
         press(up, 1000) + release(up, 1100) +
             readAt(1550, press(up, 1200) + xRepeat(up, 1450) + xRepeat(up, 1483)),
         "UU"},
        {"three presses during the block all arrive",
         press(up, 1000) + release(up, 1100) +
             readAt(1550, press(up, 1300) + release(up, 1340) + press(up, 1380) +
                              release(up, 1420) + press(up, 1460) + release(up, 1500)),
         "UUUU"},
        {"each press after a release starts anew, in order",
         press(up, 1000) +
             readAt(1550, xRepeat(up, 1300) + xRepeat(up, 1333) + release(up, 1350) +
                              press(down, 1380) + xRepeat(down, 1430) + press(up, 1500)),
         "UUDU"},
        {"another key's event between ends the merging",
         press(up, 1000) + readAt(1550, flaggedRepeat(up, 1300) + release(down, 1320) +
                                            flaggedRepeat(up, 1340) + flaggedRepeat(up, 1373)),
         "UUU"},
        {"repeats stamped with their press's time, as the Wayland platform makes them, all "
         "arrive",
         press(up, 1000) + Events{{Event::FlaggedRepeat, up, 1000, 1401 + clocksApart},
                                  {Event::FlaggedRepeat, up, 1000, 1426 + clocksApart},
                                  {Event::FlaggedRepeat, up, 1000, 1451 + clocksApart}},
         "UUUU"},
        {"with no prompt delivery seen yet, nothing is merged",
         readAt(1550, press(up, 1200) + xRepeat(up, 1450) + xRepeat(up, 1483)), "UUU"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyDowns(c.events), c.keyDowns) << c.what;
    }
}

TEST(KeyRepeats, MergeAcrossTheWindowSystemsClockStartingFromZeroAgain) {
    const std::uint32_t wrap = 0xFFFFFF00; // 256 ms before that clock starts from 0 again
    const std::int64_t blockEnds = std::int64_t{wrap} + 550 + clocksApart;
    const Events events = {
        press(up, wrap)[0],
        // Made during a block that ends after the window system's clock went round.
        {Event::FlaggedRepeat, up, wrap + 200, blockEnds},
        {Event::FlaggedRepeat, up, wrap + 300, blockEnds},
        {Event::FlaggedRepeat, up, wrap + 333, blockEnds},
        // Read as it comes.
        {Event::FlaggedRepeat, up, wrap + 564, blockEnds + 15},
    };
    EXPECT_EQ(keyDowns(events), "UUU");
}

TEST(KeyRepeats, EventsAProgramMadeUpPassUntouchedAndLeaveTheClocksAlone) {
    // From a window system whose clock has run for a few weeks, read as they come.
    const std::uint32_t weeks = 0x90000000;
    const std::int64_t read = 100'000;
    const Events events = Events{{Event::Press, up, weeks, read}} +
                          // Made up by a program: no time of its own.
                          Events{{Event::FlaggedRepeat, up, 0, read + 1}} +
                          Events{{Event::Release, up, weeks + 250, read + 251},
                                 {Event::Press, up, weeks + 250, read + 251},
                                 {Event::Release, up, weeks + 283, read + 284},
                                 {Event::Press, up, weeks + 283, read + 284},
                                 {Event::Release, up, weeks + 316, read + 317},
                                 {Event::Press, up, weeks + 316, read + 317}};
    EXPECT_EQ(keyDowns(events), "UUUUU");
}

} // namespace
