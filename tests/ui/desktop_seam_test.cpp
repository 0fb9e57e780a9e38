// What the runtime asks of the desktop, seen through a stand-in: a form's showings, its key
// presses and releases, its minimises and activations go to the desktop in place, and a key
// press the desktop merges never reaches the key-down handler; the services' beep is the
// desktop's, and a message box's minimise goes to it too.
#include "support/watchdog.h"
#include "ui/desktop.h"
#include "ui/desktop_services.h"
#include "ui/form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what it is asked; merges every press of one key.
class StandInDesktop final : public ui::Desktop {
public:
    int mergedKey = 0;
    std::vector<QWidget*> shown;
    std::vector<int> keysSeen; // the key code, negative for a release
    std::vector<QWidget*> stateChanges;
    std::vector<QWidget*> activations;
    int beeps = 0;

    void showWindow(QWidget& window) override {
        shown.push_back(&window);
        window.show();
    }
    bool reachesKeyDown(const QKeyEvent& key) override {
        const bool press = key.type() == QEvent::KeyPress;
        keysSeen.push_back(press ? key.key() : -key.key());
        return press && key.key() != mergedKey;
    }
    void windowStateChanged(QWidget& window) override { stateChanges.push_back(&window); }
    void windowActivated(QWidget& window) override { activations.push_back(&window); }
    void beep() override { ++beeps; }
};

class KeyDownForm final : public ui::Form {
public:
    KeyDownForm() : ui::Form("Keys", 1500, 750) {}
    std::vector<int> keyDowns;

protected:
    void Form_KeyDown(ui::Integer& KeyCode, ui::Integer& /*Shift*/) override {
        keyDowns.push_back(KeyCode.value());
    }
};

TEST(DesktopSeam, AFormIsShownGetsItsKeysAndIsKeptInFrontThroughTheDesktop) {
    StandInDesktop desktop;
    const ui::ScopedDesktop inPlace(desktop);
    desktop.mergedKey = Qt::Key_Down;
    KeyDownForm form;

    form.show();
    EXPECT_EQ(desktop.shown, std::vector<QWidget*>{&form});
    EXPECT_TRUE(form.isVisible());

    QTest::keyClick(&form, Qt::Key_Up);
    QTest::keyClick(&form, Qt::Key_Down);
    EXPECT_EQ(desktop.keysSeen,
              (std::vector<int>{Qt::Key_Up, -Qt::Key_Up, Qt::Key_Down, -Qt::Key_Down}));
    EXPECT_EQ(form.keyDowns, std::vector<int>{38}); // Up; Down was merged

    form.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(desktop.stateChanges, std::vector<QWidget*>{&form});
    EXPECT_TRUE(form.isMinimized()); // the stand-in leaves it so

    form.setWindowState(Qt::WindowNoState);
    desktop.activations.clear();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop.activations.empty(); }, 1000));
    EXPECT_EQ(desktop.activations.front(), &form);
}

TEST(DesktopSeam, TheServicesBeepAndMinimiseTheirMessageBoxThroughTheDesktop) {
    StandInDesktop desktop;
    const ui::ScopedDesktop inPlace(desktop);
    ui::DesktopServices services;

    services.beep();
    EXPECT_EQ(desktop.beeps, 1);

    QWidget* box = nullptr;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(
            QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000));
        auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (open == nullptr) {
            ADD_FAILURE() << "no message box opened";
            return;
        }
        box = open;
        open->setWindowState(Qt::WindowMinimized);
        open->button(QMessageBox::Ok)->click();
    });
    {
        testing_support::Watchdog watchdog("the message box to be dismissed");
        services.messageBox("You have scored 0 points", ui::MessageStyle::Information, "Game Over");
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(desktop.stateChanges, std::vector<QWidget*>{box});
}

} // namespace
