// The real game window on the desktop's own services, one step short of an extra chance: one
// step forward earns it, and its beep sounds as a player would hear it. Prints the chances then
// and keeps running, so that the sound can play to its end, until it is ended.
#include "desktop/desktop.h"
#include "game/form1.h"
#include "game/identity.h"
#include "ui/desktop.h"
#include "ui/keys.h"
#include "ui/program.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::Program program(game::identity());
    const ui::ScopedProgram programInPlace(program);
    desktop::Desktop desktop;
    const ui::ScopedDesktop desktopInPlace(desktop);
    ui::Integer savedinterval = 0;
    game::Form1 form(game::HelpLink{savedinterval, [] {}});
    form.load();
    form.Timer1.setInterval(0); // no tick, so nothing but the step happens
    form.show();

    form.score = form.nextbonus - 5;
    form.wall(form.maxwalls + 3).setTop(5000); // the floor ahead is low: the step goes ahead
    ui::Integer right = ui::vbKeyRight;
    ui::Integer noShift = 0;
    form.Form_KeyDown(right, noShift);
    std::printf("extra chance: %d chances\n", int(form.chances.value()));
    std::fflush(stdout);
    return app.exec();
}
