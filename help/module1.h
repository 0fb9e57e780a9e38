#pragma once

#include "game/form1.h"
#include "ui/form_slot.h"
#include "ui/numbers.h"

namespace help {

// The startup module: shows the help window, then the game window. It also holds the tick
// interval that the help window's Close button writes back after an F1 pause.
class Module1 {
public:
    Module1();

    void Main();

    // The game window, created on first use: its playfield is built before this returns.
    game::Form1& Form1() { return form1_(); }
    bool form1Exists() const { return form1_.exists(); }

    // Shows a new help window modally; returns once it has been unloaded. At the F1 pause too it
    // names no owner, so it opens centred on the screen, not attached to the game window.
    void showFrmInfo();

    ui::Integer savedinterval;

private:
    void Command1_Click(ui::Form& frmInfo);

    ui::FormSlot<game::Form1> form1_;
};

} // namespace help
