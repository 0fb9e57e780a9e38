#pragma once

#include "game/form1_layout.h"
#include "game/help_link.h"
#include "ui/form.h"
#include "ui/numbers.h"

namespace game {

// The game window. Its controls' properties are the game state; the variables below are the
// rest of it. The handlers live in one file each: building (form1_load.cpp), the tick
// (form1_tick.cpp), the keys (form1_keys.cpp) and the end of the game (form1_end.cpp).
class Form1 final : public ui::Form, public Form1Layout {
public:
    explicit Form1(HelpLink help);

    ui::Long maxwalls; // index of the last ceiling block: columns 0 … maxwalls
    ui::Byte chances;  // crashes left before the game ends
    ui::Long score;
    ui::Long nextbonus; // the score to pass for the next extra chance

    void Form_Load() override;
    void Timer1_Timer();
    void Form_KeyDown(ui::Integer& KeyCode, ui::Integer& Shift) override;
    [[noreturn]] void endGame();

private:
    void crash();
    void pauseForHelp();
    void moveDown();
    void moveUp();
    bool stepForward();
    bool stepBack();
    void awardExtraChance();
    ui::Integer stepPoints() const;

    HelpLink help_;
};

} // namespace game
