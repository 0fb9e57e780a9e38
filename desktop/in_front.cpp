#include "desktop/in_front.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

namespace desktop {

namespace {

bool minimisedOnScreen(const QWidget& window) {
    return window.isVisible() && window.isMinimized();
}

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

// Brings a modal window in front of the others, with the keyboard. A Wayland program can ask
// for neither (some compositors only mark the window as wanting attention), but a window it
// shows afresh comes in front with the keyboard. A dialog cannot be shown afresh: hiding it
// would end its modal loop as if it had been answered.
void InFront::bringToFront(QWidget& modal) {
    if (onWayland() && qobject_cast<QDialog*>(&modal) == nullptr) {
        reshown_ = &modal;
        modal.hide();
        modal.show();
        return;
    }
    modal.raise();
    modal.activateWindow();
}

void InFront::comeBackFromMinimise(QWidget& window) {
    if (!minimisedOnScreen(window)) {
        return;
    }
    QTimer::singleShot(0, &window, [&window] {
        if (!minimisedOnScreen(window)) {
            return;
        }
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.raise();
        window.activateWindow();
    });
}

void InFront::keepModalWindowInFront(QWidget& activated) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == activated.window()) {
        reshown_ = nullptr; // back in front
        return;
    }
    if (modal == nullptr || modal == reshown_) {
        return;
    }
    // Once the activation has been handled, if the modal window is still open then.
    QTimer::singleShot(0, &alive_, [this, modal = QPointer<QWidget>(modal)] {
        if (modal && modal->isVisible() && modal == QApplication::activeModalWidget()) {
            bringToFront(*modal);
        }
    });
}

} // namespace desktop
