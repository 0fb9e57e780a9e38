#include "help/module1.h"
#include "ui/application.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (!ui::displayAvailable()) {
        return ui::reportNoDisplay();
    }
    ui::CommandLine commandLine(argc, argv);
    QApplication app(commandLine.count(), commandLine.values());
    ui::prepareApplication();
    help::Module1 module1;
    module1.Main();
    return QApplication::exec();
}
