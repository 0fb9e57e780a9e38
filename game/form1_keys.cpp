#include "game/form1.h"

#include "ui/keys.h"
#include "ui/services.h"

namespace game {

using ui::Integer;
using ui::Long;
using ui::single;

// Shift, Ctrl and Alt change nothing. A key brings the box in front of the blocks, which were
// loaded in front of it, but a refused step does not.
void Form1::Form_KeyDown(Integer& KeyCode, Integer& /*Shift*/) {
    if (KeyCode == ui::vbKeyF1) {
        pauseForHelp();
    }
    if (KeyCode == ui::vbKeyDown) {
        moveDown();
    }
    if (KeyCode == ui::vbKeyUp) {
        moveUp();
    }
    if (KeyCode == ui::vbKeyRight) {
        if (!stepForward()) {
            return;
        }
    }
    if (KeyCode == ui::vbKeyLeft) {
        if (!stepBack()) {
            return;
        }
    }
    myself.bringToFront();
}

// The tick stops while the help window is open; its Close button sets the kept interval back.
void Form1::pauseForHelp() {
    help_.savedinterval = Integer::from(Timer1.interval());
    Timer1.setInterval(0);
    help_.showHelpModal();
}

// 200 twips down, or onto the floor when that is nearer (which also lifts a box that has sunk
// into the floor).
void Form1::moveDown() {
    const float h = myself.height();
    const float t = myself.top();
    const float f = wall(maxwalls + 2).top();
    if (single(t + h + 200.0) < f) {
        myself.setTop(single(t + 200.0));
    } else {
        myself.setTop(single(f - h));
    }
}

// 100 twips up, only if the box stays clear of the ceiling.
void Form1::moveUp() {
    const float t = myself.top();
    const float c = wall(1).height();
    if (single(t - 100.0) > c) {
        myself.setTop(single(t - 100.0));
    }
}

// Scrolls the floor one column to the left, a new floor entering at column 14. Refused when
// the floor ahead stands more than 10 twips above the box's bottom edge.
bool Form1::stepForward() {
    const float h = myself.height();
    const float t = myself.top();
    const float g = wall(maxwalls + 3).top();
    if (single(t + h - 10.0) > g) {
        return false;
    }
    ui::Randomize();
    const float r = ui::Rnd();
    wall(maxwalls * 2).setTop(single(r * 2000.0 + 2500));
    for (Long i = maxwalls + 1; i <= maxwalls * 2 - 1; ++i) {
        wall(i).setTop(wall(i + 1).top());
    }
    // At the 32-bit limits the score stays put rather than overflow.
    score = score.saturatingAdd(stepPoints());
    if (score > nextbonus) {
        awardExtraChance();
    }
    return true;
}

// Scrolls the floor one column to the right. The new value goes first to the hidden column's
// ceiling block, from where the scroll carries it into the floor of column 0; that ceiling
// block keeps it as its Top.
bool Form1::stepBack() {
    const float h = myself.height();
    const float t = myself.top();
    const float e = wall(maxwalls + 1).top();
    if (single(t + h - 10.0) > e) {
        return false;
    }
    ui::Randomize();
    const float r = ui::Rnd();
    wall(maxwalls).setTop(single(r * 2000.0 + 2500));
    for (Long i = maxwalls * 2 - 1; i >= maxwalls + 1; --i) {
        wall(i).setTop(wall(i - 1).top());
    }
    score = score.saturatingAdd(-2 * Long(stepPoints())); // a step back costs twice the points
    return true;
}

// A chance more, the next threshold 10000 further, the tick a tenth shorter, and a beep.
// At the limits the game goes on: chances stay at 255, and past the last representable
// threshold no award is made at all.
void Form1::awardExtraChance() {
    if (!Long::sumFits(nextbonus, 10000)) {
        return;
    }
    const ui::Byte newChances = chances == ui::Byte::max() ? chances : chances + 1;
    const Long newNextbonus = nextbonus + 10000;
    chances = newChances;
    nextbonus = newNextbonus;
    Timer1.setInterval(Long::fromDouble(static_cast<double>(Timer1.interval().value()) * 0.9));
    ui::Beep();
}

// A step is worth more the more chances are left: (chances \ 2) × 10 + 10.
Integer Form1::stepPoints() const {
    return Integer(chances) / 2 * 10 + 10;
}

} // namespace game
