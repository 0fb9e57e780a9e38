/*
 * Converts Qt key codes and modifier flags into the virtual-key codes and shift-state bits that
 * the key-down handler receives.
 */
#include "ui/keys.h"

#include <optional>

namespace ui {

namespace {

// Keypad digits are 96 to 105, its operators and decimal point 106 to 111. With NumLock off the
// keypad sends the arrows, Home, End and the rest, which share the main keyboard's codes.
std::optional<int> keypadCode(int qtKey) {
    // For example, Qt::Key_7 with the keypad flag gives 7 + 96 = 103.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return qtKey - Qt::Key_0 + 96;
    }
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Comma: // the separator key
        return 108;
    case Qt::Key_Minus:
        return 109;
    case Qt::Key_Period:
        return 110;
    case Qt::Key_Slash:
        return 111;
    default:
        return std::nullopt;
    }
}

} // namespace

Integer virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Keypad keys are tried first, so keypad 7 gives 103 while the main-row 7 gives 55. A keypad
    // key with no entry here, such as an arrow with NumLock off, falls through to the shared
    // codes.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (const std::optional<int> code = keypadCode(qtKey)) {
            return *code;
        }
    }
    // A letter gets its upper-case code whether or not Shift is held: Qt::Key_C gives 2 + 65 = 67.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return qtKey - Qt::Key_A + 65;
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return qtKey - Qt::Key_0 + 48;
    }
    // F1 to F24 are contiguous in both numberings: F5 gives 4 + 112 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return qtKey - Qt::Key_F1 + vbKeyF1;
    }
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Clear: // the keypad's 5 with NumLock off
        return 12;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab and is reported as Tab. The Shift shows up in shiftState
    // instead.
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return vbKeyLeft;
    case Qt::Key_Up:
        return vbKeyUp;
    case Qt::Key_Right:
        return vbKeyRight;
    case Qt::Key_Down:
        return vbKeyDown;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        // Any key not listed here, such as a media key, gets 0.
        return 0;
    }
}

// Each modifier adds its own bit: Shift+Ctrl gives 1 | 2 = 3. Meta and the keypad flag add
// nothing.
Integer shiftState(Qt::KeyboardModifiers modifiers) {
    int state = 0;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        state |= shiftMask;
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        state |= ctrlMask;
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
        state |= altMask;
    }
    return state;
}

} // namespace ui
