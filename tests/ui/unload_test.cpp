// Unloading: a second unload of the same window changes nothing, and the program ends with
// its last window, not while another is still loaded.
#include "support/fresh_program.h"
#include "support/watchdog.h"
#include "ui/form.h"

#include <QApplication>
#include <QTimer>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

ui::Form* newWindow(std::vector<std::unique_ptr<ui::Form>>& windows) {
    return windows.emplace_back(std::make_unique<ui::Form>("Window", 1500, 750)).get();
}

TEST(Unload, ASecondUnloadOfTheSameWindowChangesNothing) {
    const testing_support::FreshProgram fresh;
    std::vector<std::unique_ptr<ui::Form>> windows;
    ui::Form* first = newWindow(windows);
    newWindow(windows);
    first->unload();
    first->unload(); // the close box of a window a handler has just unloaded, say
    EXPECT_EQ(fresh.loadedWindows(), 1);
}

TEST(Unload, TheProgramEndsWithItsLastWindowNotBefore) {
    const testing_support::FreshProgram fresh;
    std::vector<std::unique_ptr<ui::Form>> windows;
    ui::Form* first = newWindow(windows);
    ui::Form* second = newWindow(windows);
    first->show();
    second->show();
    bool ranOnAfterTheFirst = false;
    QTimer::singleShot(0, [&] {
        first->unload();
        QTimer::singleShot(0, [&] {
            ranOnAfterTheFirst = true;
            second->unload();
        });
    });
    testing_support::Watchdog watchdog("the program to end with its last window");
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(ranOnAfterTheFirst);
}

} // namespace
