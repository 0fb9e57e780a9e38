#include "support/help_window.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace testing_support {

void leaveHelpWindow(Leave how, std::function<void()> whileOpen, int rounds) {
    QTimer::singleShot(0, [=] {
        QWidget* help = QApplication::activeModalWidget();
        if (help == nullptr) {
            if (rounds > 0) {
                leaveHelpWindow(how, whileOpen, rounds - 1);
            } else {
                ADD_FAILURE() << "the help window did not open";
            }
            return;
        }
        EXPECT_EQ(help->windowTitle(), "Help");
        if (whileOpen) {
            whileOpen();
        }
        if (how == Leave::CloseButton) {
            help->findChild<QPushButton*>()->click();
        } else {
            help->close();
        }
    });
}

} // namespace testing_support
