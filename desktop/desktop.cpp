#include "desktop/desktop.h"

#include <QGuiApplication>

namespace desktop {

Desktop::Desktop() {
    // Wayland shells find the icon and group the windows with the launcher by its name.
    QGuiApplication::setDesktopFileName(QStringLiteral(KORRAVANE_APP_ID));
}

void Desktop::showWindow(QWidget& window) {
    placement_.showCentred(window);
    inFront_.watchForUnseenMinimise(window);
}

bool Desktop::reachesKeyDown(const QKeyEvent& key) {
    return repeats_.reachesKeyDown(key);
}

void Desktop::windowStateChanged(QWidget& window) {
    inFront_.comeBackFromMinimise(window);
}

void Desktop::windowActivated(QWidget& window) {
    inFront_.keepModalWindowInFront(window);
}

void Desktop::beep() {
    bell_.ring();
}

} // namespace desktop
