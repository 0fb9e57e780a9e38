#include "ui/application.h"

#include <QApplication>

namespace ui {

void prepareApplication() {
    QApplication::setApplicationName(QStringLiteral("Korravane"));
    // The windows decide when the program ends (see Form::unload): between the startup help
    // window and the game window no window is open, and that must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace ui
