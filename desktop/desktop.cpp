#include "desktop/desktop.h"

#include "desktop/compositor.h"
#include "desktop/title_bar.h"

#include <QGuiApplication>

namespace desktop {

Desktop::Desktop()
    // Natively on Wayland Qt would draw a title bar of its own where the compositor draws none,
    // with minimise and maximise buttons, whatever the windows ask for.
    : ownTitleBars_(QGuiApplication::platformName() == QLatin1String("wayland") &&
                    !compositorDrawsTitleBars(compositorInterfaces())) {
}

void Desktop::showWindow(QWidget& window) {
    if (ownTitleBars_) {
        TitleBar::addTo(window);
    }
    placement_.showCentred(window);
    inFront_.watchForUnseenMinimise(window);
}

void Desktop::openingMessageBox(QWidget& box) {
    if (ownTitleBars_) {
        TitleBar::addTo(box);
    }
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
