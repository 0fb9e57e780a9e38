#pragma once

#include "game/form1.h"
#include "support/fake_services.h"
#include "ui/services.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

// A game window with its playfield built, on fake services. F1 calls onHelp (by default it
// just counts) instead of opening a help window.
// Sends a key press to the game window's handler, the way the window does.
void press(game::Form1& form, int keyCode, int shift = 0);

class GameFixture : public ::testing::Test {
protected:
    GameFixture();

    game::Form1& form() { return *form_; }
    void press(int keyCode, int shift = 0) { testing_support::press(*form_, keyCode, shift); }

    FakeServices fake;
    ui::ScopedServices scoped{fake};
    ui::Integer savedinterval;
    int helpShown = 0;
    std::function<void()> onHelp;

private:
    std::unique_ptr<game::Form1> form_;
};

} // namespace testing_support
