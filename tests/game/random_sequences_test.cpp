// Long random sequences of what a player and the clock can do — arrow keys, other keys,
// modifiers, ticks, F1 pauses left by Close or by the close box, key presses landing inside a
// crash — with the game's invariants checked after every event. Each seed is reproducible: a
// failure names its seed, and KORRAVANE_SEED=<n> runs that seed alone.
#include "help/module1.h"
#include "support/fake_services.h"
#include "support/game_fixture.h"
#include "support/help_window.h"
#include "support/watchdog.h"
#include "ui/keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace {

using testing_support::FakeServices;
using testing_support::ProgramEnded;

constexpr int minimumSeeds = 1000;
constexpr long minimumEvents = 1'000'000;
constexpr int eventsPerSeed = 1500;

using testing_support::Leave;

class Player {
public:
    explicit Player(std::uint32_t seed) : random_(seed) {
        scoped_.emplace(fake_);
        form_ = &module1_.Form1();
        floor15Top_ = form_->wall(31).top();
        pushLimits();
        previousChances_ = form_->chances;
    }

    // Plays until the game ends or the events run out; returns the number of events.
    int play(int events) {
        for (int n = 0; n < events; ++n) {
            try {
                step();
            } catch (const ProgramEnded& end) {
                checkGameOver(end);
                return n + 1;
            }
            checkInvariants();
            if (::testing::Test::HasFailure()) {
                return n + 1;
            }
        }
        return events;
    }

private:
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    // Some games start at the limits that play could reach only after a very long time.
    void pushLimits() {
        switch (pick(8)) {
        case 0:
            form_->chances = 255;
            form_->score = form_->nextbonus - 1;
            break;
        case 1:
            form_->score = ui::Long::max() - 500;
            form_->nextbonus = ui::Long::max() - 5000;
            break;
        case 2:
            form_->score = ui::Long::min() + 500;
            break;
        default:
            break;
        }
    }

    // A reckless player flies up into the ceiling and loses the game; a careful one keeps
    // clear of it and plays on.
    void step() {
        const int what = pick(100);
        const int ups = reckless_ ? 30 : 12;
        const int downs = reckless_ ? 2 : 12;
        if (what < 30) {
            tick();
        } else if (what < 30 + ups) {
            press(ui::vbKeyUp);
        } else if (what < 30 + ups + downs) {
            press(ui::vbKeyDown);
        } else if (what < 80) {
            press(ui::vbKeyRight);
        } else if (what < 92) {
            press(ui::vbKeyLeft);
        } else if (what < 95) {
            press(ui::vbKeyF1);
        } else {
            press(pick(256)); // any other key
        }
    }

    void press(int key) {
        std::optional<testing_support::Watchdog> watchdog;
        if (key == ui::vbKeyF1) {
            leaveHelpWindow(pick(2) == 0 ? Leave::CloseButton : Leave::CloseBox);
            watchdog.emplace("the help window opened by F1 to close");
        }
        testing_support::press(*form_, key, pick(8));
    }

    void leaveHelpWindow(Leave how) {
        stoppedByCloseBox_ = how == Leave::CloseBox;
        testing_support::leaveHelpWindow(how);
    }

    // The timer fires only while its interval is not 0. Sometimes a key press is waiting when
    // the tick's crash handles pending events.
    void tick() {
        if (form_->Timer1.interval() == 0) {
            return;
        }
        if (pick(3) == 0) {
            const int keys[] = {ui::vbKeyUp,   ui::vbKeyDown, ui::vbKeyRight,
                                ui::vbKeyLeft, ui::vbKeyF1,   65};
            const int key = keys[pick(6)];
            fake_.duringDoEvents.push_back([this, key] { press(key); });
        }
        form_->Timer1_Timer();
        fake_.duringDoEvents.clear();
        lastTick_ = {form_->score, form_->chances};
    }

    void checkInvariants() {
        const game::Form1& f = *form_;
        ASSERT_EQ(f.myself.left(), 485);
        ASSERT_EQ(f.myself.width(), 435);
        ASSERT_EQ(f.myself.height(), 420);
        for (int c = 0; c <= 15; ++c) {
            ASSERT_EQ(f.wall(c).left(), 465.0F * c) << c;
            ASSERT_EQ(f.wall(16 + c).left(), 465.0F * c) << c;
            ASSERT_EQ(f.wall(c).width(), 465) << c;
            ASSERT_EQ(f.wall(16 + c).width(), 465) << c;
            ASSERT_EQ(f.wall(16 + c).height(), c == 0 ? 2970 : 20000) << c;
            if (c <= 14) {
                ASSERT_EQ(f.wall(c).top(), 0) << c;
                ASSERT_GE(f.wall(c).height(), 0) << c;
                ASSERT_LT(f.wall(c).height(), 3100) << c;
                ASSERT_GE(f.wall(16 + c).top(), 2205) << c;
                ASSERT_LE(f.wall(16 + c).top(), 5175) << c;
            }
        }
        ASSERT_EQ(f.wall(31).top(), floor15Top_);
        // chances change by one at a time, never wrapping round 0 or 255.
        ASSERT_LE(std::abs(f.chances.value() - previousChances_.value()), 1);
        previousChances_ = f.chances;
        // The tick is stopped only after a pause was left by the close box; otherwise it runs
        // between 4 and 1000 ms.
        const int interval = f.Timer1.interval().value();
        ASSERT_EQ(interval == 0, stoppedByCloseBox_) << interval;
        ASSERT_TRUE(interval == 0 || (interval >= 4 && interval <= 1000)) << interval;
        if (lastTick_) {
            ASSERT_EQ(f.lblScore.caption(), "You have scored " +
                                                QString::number(lastTick_->score.value()) +
                                                " points upto now");
            ASSERT_EQ(f.lblChances.caption(),
                      QString::number(lastTick_->chances.value()) + " chances remaining");
        } else {
            ASSERT_EQ(f.lblScore.caption(), "Score");
            ASSERT_EQ(f.lblChances.caption(), "Chances remaining");
        }
    }

    // The game ends only at a crash that finds no chance left, with the current score.
    void checkGameOver(const ProgramEnded& end) {
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(form_->chances, 0);
        ASSERT_EQ(fake_.messages.size(), 1U);
        EXPECT_EQ(fake_.messages[0].title, "Game Over");
        EXPECT_EQ(fake_.messages[0].text,
                  "You have scored " + QString::number(form_->score.value()) + " points");
        EXPECT_EQ(form_->myself.fillColor(), 255); // the red box stays behind the message
    }

    struct TickState {
        ui::Long score;
        ui::Byte chances;
    };

    std::mt19937 random_;
    FakeServices fake_;
    std::optional<ui::ScopedServices> scoped_;
    help::Module1 module1_;
    game::Form1* form_ = nullptr;
    float floor15Top_ = 0;
    bool stoppedByCloseBox_ = false;
    bool reckless_ = pick(3) == 0;
    ui::Byte previousChances_ = 6;
    std::optional<TickState> lastTick_;
};

TEST(RandomSequences, KeepTheGameInvariantsAfterEveryEvent) {
    std::uint32_t first = 1;
    int seeds = minimumSeeds;
    long wantedEvents = minimumEvents;
    if (const char* only = std::getenv("KORRAVANE_SEED")) {
        first = static_cast<std::uint32_t>(std::strtoul(only, nullptr, 10));
        seeds = 1;
        wantedEvents = 0;
    }
    long events = 0;
    int gamesOver = 0;
    for (std::uint32_t seed = first;
         seed < first + static_cast<std::uint32_t>(seeds) || events < wantedEvents; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed) +
                     " (re-run alone with KORRAVANE_SEED=" + std::to_string(seed) + ")");
        Player player(seed);
        const int played = player.play(eventsPerSeed);
        events += played;
        gamesOver += played < eventsPerSeed ? 1 : 0;
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    std::printf("%ld events, %d games played to their end\n", events, gamesOver);
}

} // namespace
