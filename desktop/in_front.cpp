#include "desktop/in_front.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace desktop {

namespace {

// A modal window being shown afresh, until it has the keyboard again: the compositor activates
// a blocked window in between, which must not start another round.
QPointer<QWidget> reshown;

bool minimisedOnScreen(const QWidget& window) {
    return window.isVisible() && window.isMinimized();
}

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Brings a modal window in front of the others, with the keyboard. A Wayland program can ask
// for neither (some compositors only mark the window as wanting attention), but a window it
// shows afresh comes in front with the keyboard. A dialog cannot be shown afresh: hiding it
// would end its modal loop as if it had been answered.
void bringToFront(QWidget& modal) {
    if (onWayland() && qobject_cast<QDialog*>(&modal) == nullptr) {
        reshown = &modal;
        modal.hide();
        modal.show();
        return;
    }
    modal.raise();
    modal.activateWindow();
}

} // namespace

void comeBackFromMinimise(QWidget& window, const QEvent& event) {
    if (event.type() != QEvent::WindowStateChange || !minimisedOnScreen(window)) {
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

void keepModalWindowInFront(QWidget& window, const QEvent& event) {
    if (event.type() != QEvent::WindowActivate) {
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == window.window()) {
        reshown = nullptr; // back in front
        return;
    }
    if (modal == nullptr || modal == reshown) {
        return;
    }
    // Once the activation has been handled, if the modal window is still open then.
    QTimer::singleShot(0, modal, [modal] {
        if (modal->isVisible() && modal == QApplication::activeModalWidget()) {
            bringToFront(*modal);
        }
    });
}

} // namespace desktop
