// The virtual-key code the key-down handler receives for each key the forms layer knows, at
// the ends of every range, and 0 for a key that has none.
#include "ui/keys.h"

#include <QKeySequence>

#include <gtest/gtest.h>

namespace {

TEST(VirtualKeyCode, IsTheDesktopsCodeForEveryKnownKeyAndZeroForTheRest) {
    struct Case {
        Qt::Key key;
        int code;
    };
    const Case cases[] = {
        {Qt::Key_A, 65},      {Qt::Key_M, 77},        {Qt::Key_Z, 90},        {Qt::Key_0, 48},
        {Qt::Key_9, 57},      {Qt::Key_F1, 112},      {Qt::Key_F12, 123},     {Qt::Key_F24, 135},
        {Qt::Key_F25, 0},     {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},
        {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},
        {Qt::Key_Alt, 18},    {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},
        {Qt::Key_Space, 32},  {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
        {Qt::Key_Home, 36},   {Qt::Key_Left, 37},     {Qt::Key_Up, 38},       {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},   {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},   {Qt::Key_Menu, 0},
        {Qt::Key_unknown, 0},
    };
    for (const Case c : cases) {
        EXPECT_EQ(ui::virtualKeyCode(c.key), c.code)
            << QKeySequence(c.key).toString().toStdString();
    }
}

TEST(VirtualKeyCode, OfTheKeypadIsTheDesktopsWithNumLockOnAndOff) {
    struct Case {
        Qt::Key key;
        int code;
    };
    // The keypad's keys as Qt reports them: with Qt::KeypadModifier.
    const Case keypad[] = {
        // NumLock on: digits and operators of their own.
        {Qt::Key_0, 96},
        {Qt::Key_5, 101},
        {Qt::Key_9, 105},
        {Qt::Key_Asterisk, 106},
        {Qt::Key_Plus, 107},
        {Qt::Key_Comma, 108},
        {Qt::Key_Minus, 109},
        {Qt::Key_Period, 110},
        {Qt::Key_Slash, 111},
        {Qt::Key_Enter, 13},
        // NumLock off: the same codes as the keys they stand for.
        {Qt::Key_Insert, 45},
        {Qt::Key_End, 35},
        {Qt::Key_Down, 40},
        {Qt::Key_PageDown, 34},
        {Qt::Key_Left, 37},
        {Qt::Key_Clear, 12},
        {Qt::Key_Right, 39},
        {Qt::Key_Home, 36},
        {Qt::Key_Up, 38},
        {Qt::Key_PageUp, 33},
        {Qt::Key_Delete, 46},
    };
    for (const Case c : keypad) {
        EXPECT_EQ(ui::virtualKeyCode(c.key, Qt::KeypadModifier), c.code)
            << "keypad " << QKeySequence(c.key).toString().toStdString();
    }
    // The main keyboard's signs have no code; its digits keep theirs.
    for (const Qt::Key sign : {Qt::Key_Asterisk, Qt::Key_Plus, Qt::Key_Comma, Qt::Key_Minus,
                               Qt::Key_Period, Qt::Key_Slash}) {
        EXPECT_EQ(ui::virtualKeyCode(sign), 0) << QKeySequence(sign).toString().toStdString();
    }
    EXPECT_EQ(ui::virtualKeyCode(Qt::Key_5, Qt::ShiftModifier), 53);
}

} // namespace
