#include "ui/command_button.h"
#include "ui/form.h"

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window with one button that holds the focus, as the help window's Close does; it records
// the clicks and the key-downs that reach the window itself.
class ButtonForm final : public ui::Form {
public:
    ButtonForm() : ui::Form("Buttons", 3000, 1500) {
        button.onClick([this] { ++clicks; });
        button.setFocus();
    }
    ui::CommandButton& button = *new ui::CommandButton(*this, 600, 600, 1080, 405, "Close");
    int clicks = 0;
    std::vector<int> keyDowns;

protected:
    void Form_KeyDown(ui::Integer& KeyCode, ui::Integer& /*Shift*/) override {
        keyDowns.push_back(KeyCode.value());
    }
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int clicks;
    std::vector<int> keyDowns; // what reaches the window's key-down handler
};

TEST(CommandButton, IsPressedBySpaceReturnAndEnterButNotByEscape) {
    const std::vector<KeyCase> cases = {
        {"Space", Qt::Key_Space, Qt::NoModifier, 1, {}},
        {"Return", Qt::Key_Return, Qt::NoModifier, 1, {}},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1, {}},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, 0, {27}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonForm form;
        form.show();
        // Through the window, as the window system delivers keys: to the widget with the focus.
        QTest::keyClick(form.windowHandle(), c.key, c.modifiers);
        EXPECT_EQ(form.clicks, c.clicks);
        EXPECT_EQ(form.keyDowns, c.keyDowns);
    }
}

TEST(CommandButton, IsNeitherTheDefaultNorAnAutoDefaultButton) {
    ButtonForm form;
    form.show();
    EXPECT_FALSE(form.button.isDefault());
    EXPECT_FALSE(form.button.autoDefault());
}

} // namespace
