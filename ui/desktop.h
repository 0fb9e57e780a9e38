#pragma once

#include "ui/in_place.h"

class QKeyEvent;
class QWidget;

namespace ui {

// What the forms runtime asks of the desktop its windows live on. The runtime's windows call
// these at the moments named; the desktop layer (desktop/) answers them for the real window
// systems, and tests put stand-ins in place. With no desktop in place Qt alone answers: a
// window shows where Qt puts it, every key press reaches the window, a minimised or covered
// window stays as it is, and the beep is QApplication::beep.
class Desktop {
public:
    Desktop() = default;
    virtual ~Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Shows a top-level window, at each showing: where it opens, and in which frame, is the
    // desktop's to say.
    virtual void showWindow(QWidget& window);

    // Every key press and release the window system delivers to a window passes through here,
    // in order: true for a press that reaches the window's key-down handler. A held key's repeat
    // that the desktop merges into the key-down before it does not.
    virtual bool reachesKeyDown(const QKeyEvent& key);

    // A QMessageBox is about to open: its title bar is the desktop's to say, as for the windows
    // it shows.
    virtual void openingMessageBox(QWidget& box);

    // A window's state has changed: it may have been minimised.
    virtual void windowStateChanged(QWidget& window);

    // A window has been activated: while a modal window is open, that may be one it blocks.
    virtual void windowActivated(QWidget& window);

    // The beep the program's Beep makes.
    virtual void beep();
};

// The desktop in place: Qt alone unless one has been put in place.
Desktop& desktop();

// Puts a desktop in place for its lifetime: main puts the real one in place for the run.
class ScopedDesktop : public ScopedInPlace<Desktop> {
public:
    explicit ScopedDesktop(Desktop& replacement);
};

} // namespace ui
