#pragma once

#include <QFont>

namespace game {

// The game window's fonts, compiled into the program so it looks the same on every machine.
// The font files are registered at the first call, when the game window is built, not at
// start-up.
QFont statusFont();   // the status labels: a rounded comic-style face, 12 pt
QFont creditFont();   // the credit line: a plain sans-serif, 12 pt bold
QFont homePageFont(); // the home-page line: the same face, 9.75 pt

} // namespace game
