#include "game/form1.h"

#include "ui/services.h"

namespace game {

using ui::FillStyle;
using ui::Long;
using ui::Rnd;
using ui::single;

// Builds the playfield, a ceiling row and a floor row loaded from the template block, while the
// window is still hidden. Nothing reseeds the random generator first, so every run opens with
// the same playfield.
void Form1::Form_Load() {
    nextbonus = 10000;
    maxwalls = 15;
    chances = 6;
    wall(0).setLeft(0);

    for (Long i = 1; i <= maxwalls; ++i) {
        wall.load(i);
        wall(i).setLeft(single(wall(i - 1).left() + wall(i - 1).width()));
        wall(i).setHeight(single(Rnd() * 3000.0));
        wall(i).setVisible(true);
        wall(i).bringToFront();
    }

    wall.load(maxwalls + 1);
    wall(maxwalls + 1).setFillColor(16512);
    wall(maxwalls + 1).setFillStyle(FillStyle::Solid);
    wall(maxwalls + 1).setTop(single(boundary.height() - wall(maxwalls + 1).height()));
    wall(maxwalls + 1).setLeft(0);
    wall(maxwalls + 1).setVisible(true);
    wall(maxwalls + 1).bringToFront();

    for (Long i = 2; i <= maxwalls + 1; ++i) {
        const Long k = maxwalls + i;
        wall.load(k);
        wall(k).setFillColor(16512);
        wall(k).setFillStyle(FillStyle::Solid);
        wall(k).setLeft(single(wall(k - 1).left() + wall(k - 1).width()));
        wall(k).setTop(single(boundary.height() - Rnd() * 2000.0));
        wall(k).setHeight(20000);
        wall(k).setVisible(true);
        wall(k).bringToFront();
    }

    // The player starts over a floor one twip above the frame's bottom edge.
    wall(maxwalls + 2).setTop(single(boundary.height() - 1.0));
}

} // namespace game
