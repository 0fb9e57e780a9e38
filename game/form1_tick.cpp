#include "game/form1.h"

#include "ui/services.h"

namespace game {

using ui::Long;
using ui::single;

// One tick: a new ceiling depth enters at the hidden column, the ceiling scrolls one column to
// the left, the box is tested against the ceiling of its column, and the status labels show
// the score and the chances.
void Form1::Timer1_Timer() {
    ui::Randomize();
    const float r = ui::Rnd();
    wall(maxwalls).setHeight(single(r * 3000.0 + 100));

    // The last pass reads wall(maxwalls + 1), the floor block of column 0: the hidden column's
    // ceiling takes that block's Height.
    for (Long i = 0; i <= maxwalls; ++i) {
        wall(i).setHeight(wall(i + 1).height());
    }

    if (myself.top() < wall(1).height()) {
        crash();
    }

    lblScore.setCaption("You have scored " + QString::number(score.value()) + " points upto now");
    lblChances.setCaption(QString::number(chances.value()) + " chances remaining");
}

// The ceiling has reached the box: it turns red where it crashed, and, with a chance left,
// drops onto a lowered floor and turns yellow again after a pause.
void Form1::crash() {
    myself.setFillColor(255);
    // Shows the red box and handles waiting keys. One may re-arm the tick (F1 then Close, or a
    // step that earns an extra chance), so a new tick may run in here, inside this one.
    ui::DoEvents();
    if (chances == 0) {
        endGame();
    }
    chances = chances - 1;
    wall(maxwalls + 2).setTop(single(boundary.height() - 10.0));
    myself.setTop(single(boundary.height() - myself.height() - 10.0));
    // Nothing repaints during the pause: the player sees the red box where it crashed.
    ui::Sleep(250);
    myself.setFillColor(65535);
}

} // namespace game
