#include "ui/desktop_services.h"

#include "ui/bell.h"

#include <QApplication>
#include <QMessageBox>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace ui {

void DesktopServices::beep() {
    ringBell();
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
    QMessageBox box(icon, title, text, QMessageBox::Ok);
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
