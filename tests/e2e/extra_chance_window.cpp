// The real game window on the desktop's own services, its tick running, one step short of an
// extra chance: every floor is low, so the player's first step forward (Right) goes ahead and
// earns the chance, which the chances label shows at the next tick. Runs until it is ended.
#include "desktop/desktop.h"
#include "game/form1.h"
#include "game/identity.h"
#include "ui/desktop.h"
#include "ui/program.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::Program program(game::identity());
    const ui::ScopedProgram programInPlace(program);
    desktop::Desktop desktop;
    const ui::ScopedDesktop desktopInPlace(desktop);
    ui::Integer savedinterval = 0;
    game::Form1 form(game::HelpLink{savedinterval, [] {}});
    form.load();
    for (ui::Long i = form.maxwalls + 1; i <= form.maxwalls * 2; ++i) {
        form.wall(i).setTop(5000);
    }
    form.score = form.nextbonus - 5;
    form.show();
    return app.exec();
}
