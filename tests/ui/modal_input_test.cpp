// A window shown modally takes the player's input: its modal loop handles keys that arrive
// from the window system, not only timers and repaints.
#include "support/watchdog.h"
#include "ui/form.h"

#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class UnloadsOnAnyKey final : public ui::Form {
public:
    UnloadsOnAnyKey() : ui::Form("Modal", 1500, 750) {}
    int keyDowns = 0;

protected:
    void Form_KeyDown(ui::Integer& /*KeyCode*/, ui::Integer& /*Shift*/) override {
        ++keyDowns;
        unload();
    }
};

TEST(ModalLoop, HandlesTheKeysThePlayerPresses) {
    UnloadsOnAnyKey form;
    QTimer::singleShot(0, &form, [&form] {
        // Queued the way the window system delivers a key press: only a loop that takes
        // input handles it.
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            form.windowHandle(), QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    });
    {
        testing_support::Watchdog watchdog("the modal window to take a key press", 5s);
        form.showModal();
    }
    EXPECT_EQ(form.keyDowns, 1);
    EXPECT_FALSE(form.isLoaded());
}

} // namespace
