#include "desktop/in_front.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace desktop {

namespace {

bool minimisedOnScreen(const QWidget& window) {
    return window.isVisible() && window.isMinimized();
}

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// How long a shown window may go unexposed before it counts as minimised. A compositor that is
// merely slow to draw (Qt waits a tenth of a second for it) exposes the window again well within
// this, even software-rendered at scale 2 on a busy machine.
constexpr int minimisedAfter = 1000;

// A minimising compositor takes the keyboard and stops asking for frames, so Qt reports the
// QWindow unexposed. A window kept busy (a crash's pause) is unexposed too, but keeps the keyboard.
// Dialogs are left alone (see bringToFront): compositors minimise one only with its window.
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

    void bringBackIfStillUnexposed(QWindow& handle, int change) {
        QTimer::singleShot(
            minimisedAfter, this, [this, handle = QPointer<QWindow>(&handle), change] {
                QWidget* window = handle ? widgetOf(*handle) : nullptr;
                if (window == nullptr || handle->property(changesProperty).toInt() != change ||
                    !window->isVisible() || window->isActiveWindow() ||
                    qobject_cast<QDialog*>(window) != nullptr) {
                    return;
                }
                if (QApplication::activeWindow() != nullptr) {
                    // Covered by another of the program's windows, not minimised: GNOME Shell
                    // stops drawing the game window under the help window at F1. Looked at again
                    // until the keyboard has left the program.
                    bringBackIfStillUnexposed(*handle, change);
                    return;
                }
                window->hide();
                window->show();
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

InFront::InFront() : InFront(onWayland()) {
}

InFront::InFront(bool minimiseUntold) : minimiseUntold_(minimiseUntold) {
}

void InFront::watchForUnseenMinimise(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (!minimiseUntold_ || handle == nullptr) {
        return;
    }
    if (!unexposedWatch_) {
        unexposedWatch_ = std::make_unique<UnexposedWatch>();
    }
    handle->installEventFilter(unexposedWatch_.get()); // once: installing it again only moves it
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
