#include "ui/desktop_services.h"

#include "ui/desktop.h"
#include "ui/form.h"

#include <QApplication>
#include <QMessageBox>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace ui {

namespace {

// A message box that does not stay minimised, as the program's windows do not.
class MessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            desktop().windowStateChanged(*this);
        }
        QMessageBox::changeEvent(event);
    }
};

// While a message box is open, and until its loop has returned, key presses go to it alone: Qt
// would hand those still waiting at its dismissal to the windows it blocked.
class KeysOnlyTo final : public QObject {
public:
    explicit KeysOnlyTo(QWidget& box) : box_(box) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~KeysOnlyTo() override { QCoreApplication::instance()->removeEventFilter(this); }
    KeysOnlyTo(const KeysOnlyTo&) = delete;
    KeysOnlyTo& operator=(const KeysOnlyTo&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        return key && !forTheBox(*receiver);
    }

private:
    // A key reaches the box's window first, then the widget in it that has the focus.
    bool forTheBox(QObject& receiver) const {
        if (const auto* widget = qobject_cast<const QWidget*>(&receiver)) {
            return widget->window() == &box_;
        }
        return &receiver == box_.windowHandle();
    }

    QWidget& box_;
};

// The window a message box belongs to, so that desktops keep the box above it: the modal
// window open now, or else the program's window on the screen; none while no window shows.
QWidget* messageOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && dynamic_cast<Form*>(window) != nullptr) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

void DesktopServices::beep() {
    desktop().beep();
}

void DesktopServices::doEvents() {
    // Posted events include the coalesced repaint requests, so this paints what changed and
    // handles key presses that are waiting.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void DesktopServices::sleep(int milliseconds) {
    // Blocks the thread on purpose: nothing is painted and no event is handled meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void DesktopServices::messageBox(const QString& text, MessageStyle style, const QString& title) {
    const auto icon =
        style == MessageStyle::Information ? QMessageBox::Information : QMessageBox::Critical;
    MessageBox box(icon, title, text, QMessageBox::Ok, messageOwner());
    const KeysOnlyTo keys(box);
    desktop().openingMessageBox(box);
    box.exec();
}

void DesktopServices::end(int status) {
    // Ends the process at once: no further program code, no unwinding through the event loops
    // that may be nested below this call.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

} // namespace ui
