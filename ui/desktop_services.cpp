#include "ui/desktop_services.h"

#include "desktop/bell.h"
#include "desktop/in_front.h"
#include "ui/form.h"

#include <QApplication>
#include <QMessageBox>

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
    bool event(QEvent* event) override {
        desktop::comeBackFromMinimise(*this, *event);
        return QMessageBox::event(event);
    }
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
    desktop::ringBell();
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
