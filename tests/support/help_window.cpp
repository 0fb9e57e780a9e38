#include "support/help_window.h"

#include "support/watchdog.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace testing_support {

namespace {

QWidget* visibleHelpWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == "Help") {
            return w;
        }
    }
    return nullptr;
}

// Gives up on a help window that never became modal. One that is shown all the same is
// closed, so that whoever waits for it to close does not wait for ever.
void giveUp() {
    if (QWidget* help = visibleHelpWindow()) {
        ADD_FAILURE() << "the help window opened, but not modally";
        help->close();
    } else {
        ADD_FAILURE() << "the help window did not open";
    }
}

void leave(QWidget& help, Leave how) {
    if (how == Leave::CloseButton) {
        help.findChild<QPushButton*>()->click();
    } else {
        help.close();
    }
}

} // namespace

void leaveHelpWindow(Leave how, std::function<void()> whileOpen, int rounds) {
    QTimer::singleShot(0, [=] {
        QPointer<QWidget> help = QApplication::activeModalWidget();
        if (help == nullptr) {
            if (rounds > 0) {
                leaveHelpWindow(how, whileOpen, rounds - 1);
            } else {
                giveUp();
            }
            return;
        }
        EXPECT_EQ(help->windowTitle(), "Help");
        if (whileOpen) {
            whileOpen();
        }
        if (help && help->isVisible()) {
            leave(*help, how);
        }
        // A window that stays open would hold its modal loop for ever.
        if (help && help->isVisible()) {
            ADD_FAILURE() << "the help window stayed open";
            closeModalWindows();
        }
    });
}

} // namespace testing_support
