#pragma once

#include "ui/numbers.h"

#include <Qt>

namespace ui {

// Virtual-key codes, as the key-down handler receives them.
inline constexpr int vbKeyLeft = 37;
inline constexpr int vbKeyUp = 38;
inline constexpr int vbKeyRight = 39;
inline constexpr int vbKeyDown = 40;
inline constexpr int vbKeyF1 = 112;

// Modifier state bits.
inline constexpr int shiftMask = 1;
inline constexpr int ctrlMask = 2;
inline constexpr int altMask = 4;

// The virtual-key code of a Qt key; 0 for a key that has none. The keypad's digits and
// operators (Qt::KeypadModifier, NumLock on) have codes of their own.
Integer virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
Integer shiftState(Qt::KeyboardModifiers modifiers);

} // namespace ui
