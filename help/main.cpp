#include "desktop/application.h"
#include "desktop/desktop.h"
#include "help/module1.h"
#include "ui/application.h"
#include "ui/services.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (!desktop::displayAvailable()) {
        return desktop::reportNoDisplay();
    }
    desktop::CommandLine commandLine(argc, argv);
    QApplication app(commandLine.count(), commandLine.values());
    ui::prepareApplication();
    desktop::Desktop desktop; // the desktop the windows live on, for the whole run
    help::Module1 module1;
    module1.Main();
    // The event loop returns once no window is left. The program then leaves as End does,
    // without taking down its connection to the window system: Qt 6.4's Wayland platform can
    // deadlock there, its event thread waiting for a read that the main thread, waiting for
    // that thread to end, never makes, and the process would never exit.
    ui::End(QApplication::exec());
}
