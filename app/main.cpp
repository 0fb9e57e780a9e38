#include "desktop/application.h"
#include "desktop/desktop.h"
#include "game/identity.h"
#include "help/module1.h"
#include "ui/desktop.h"
#include "ui/program.h"
#include "ui/services.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    const ui::ProgramInfo korravane = game::identity();
    if (!desktop::displayAvailable()) {
        return desktop::reportNoDisplay(korravane.command);
    }
    desktop::CommandLine commandLine(argc, argv);
    QApplication app(commandLine.count(), commandLine.values());
    // The runtime's windows count themselves in this program and live on this desktop.
    ui::Program program(korravane);
    const ui::ScopedProgram programInPlace(program);
    desktop::Desktop desktop;
    const ui::ScopedDesktop desktopInPlace(desktop);
    help::Module1 module1;
    module1.Main();
    // The event loop returns once no window is left; the program then leaves as End does,
    // without closing its window-system connection, where Qt 6.4's Wayland plugin can deadlock.
    ui::End(QApplication::exec());
}
