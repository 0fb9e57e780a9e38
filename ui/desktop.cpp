/*
 * Gives each Desktop hook a default that uses Qt alone, and keeps a static pointer to the desktop
 * in place, which ScopedDesktop swaps for its own lifetime.
 */
#include "ui/desktop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

namespace {

// The pointer starts at a local default Desktop, so desktop() never returns null and the last
// ScopedDesktop restores this default.
Desktop*& inPlace() {
    static Desktop toolkitAlone;
    static Desktop* current = &toolkitAlone;
    return current;
}

} // namespace

void Desktop::showWindow(QWidget& window) {
    window.show();
}

bool Desktop::reachesKeyDown(const QKeyEvent& key) {
    // Releases never reach the key-down handler, but auto-repeated presses do.
    return key.type() == QEvent::KeyPress;
}

void Desktop::openingMessageBox(QWidget& /*box*/) {
}

void Desktop::windowStateChanged(QWidget& /*window*/) {
}

void Desktop::windowActivated(QWidget& /*window*/) {
}

void Desktop::beep() {
    QApplication::beep();
}

Desktop& desktop() {
    return *inPlace();
}

ScopedDesktop::ScopedDesktop(Desktop& replacement) : ScopedInPlace(inPlace(), replacement) {
}

} // namespace ui
