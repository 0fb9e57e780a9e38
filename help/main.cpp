#include "help/module1.h"
#include "ui/application.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    if (!ui::displayAvailable()) {
        return ui::reportNoDisplay();
    }
    QApplication app(argc, argv);
    ui::prepareApplication();
    help::Module1 module1;
    module1.Main();
    return QApplication::exec();
}
