#include "desktop/in_front.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

// How long a shown window may go unexposed before it counts as minimised. A compositor that is
// merely slow to draw (the toolkit waits a tenth of a second for it) exposes the window again
// well within this, even software-rendered at scale 2 on a busy machine.
constexpr int minimisedAfter = 1000;

// Wayland tells a program nothing when the compositor minimises one of its windows: no state
// change comes. The compositor takes the keyboard from the window and stops drawing it, so it
// stops asking for frames, and the toolkit reports the window as no longer exposed. A shown
// window that stays unexposed without the keyboard is brought back the one way a Wayland
// program can: shown afresh, in front and with the keyboard. A dialog cannot be shown afresh
// (hiding it would end its modal loop as if it had been answered); compositors minimise it only
// with the window it belongs to, which comes back with it.
class UnexposedWatch final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* handle = static_cast<QWindow*>(watched);
            // Each exposure change makes the waits that were started before it void.
            const int change = handle->property(changesProperty).toInt() + 1;
            handle->setProperty(changesProperty, change);
            if (!handle->isExposed()) {
                bringBackIfStillUnexposed(*handle, change);
            }
        }
        return false;
    }

private:
    static constexpr const char* changesProperty = "korravaneExposureChanges";

    static void bringBackIfStillUnexposed(QWindow& handle, int change) {
        QTimer::singleShot(minimisedAfter, &handle, [&handle, change] {
            QWidget* window = widgetOf(handle);
            if (window != nullptr && handle.property(changesProperty).toInt() == change &&
                window->isVisible() && !window->isActiveWindow() &&
                qobject_cast<QDialog*>(window) == nullptr) {
                window->hide();
                window->show();
            }
        });
    }

    static QWidget* widgetOf(const QWindow& handle) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() == &handle) {
                return window;
            }
        }
        return nullptr;
    }
};

void watchExposure(QWidget& window) {
    static UnexposedWatch watch;
    if (QWindow* handle = window.windowHandle()) {
        handle->installEventFilter(&watch); // once: installing it again only moves it
    }
}

} // namespace

void comeBackFromMinimise(QWidget& window, const QEvent& event) {
    if (event.type() == QEvent::Show && onWayland()) {
        watchExposure(window);
        return;
    }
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
