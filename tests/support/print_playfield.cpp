// Prints the opening playfield, one block per line, so that two runs can be compared.
#include "game/identity.h"
#include "help/module1.h"
#include "ui/program.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ui::Program program(game::identity());
    const ui::ScopedProgram inPlace(program);
    help::Module1 module1;
    game::Form1& form = module1.Form1();
    for (int i = 0; i <= 2 * form.maxwalls.value() + 1; ++i) {
        const ui::Shape& block = form.wall(i);
        std::printf("%d %.9g %.9g %.9g %.9g\n", i, block.left(), block.top(), block.width(),
                    block.height());
    }
    return 0;
}
