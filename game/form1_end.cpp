#include "game/form1.h"

#include "ui/services.h"

namespace game {

// The final score, then the end of the program. Nothing of the tick that called this runs
// afterwards.
void Form1::endGame() {
    ui::MsgBox("You have scored " + QString::number(score.value()) + " points",
               ui::MessageStyle::Information, "Game Over");
    ui::End(0);
}

} // namespace game
