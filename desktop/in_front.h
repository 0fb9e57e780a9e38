#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace desktop {

// Keeps the window the player has to deal with in front, with the keyboard.
class InFront {
public:
    // Wayland alone tells a program nothing of a minimise (see watchForUnseenMinimise).
    InFront();
    // Whether to watch for a minimise the window system does not tell of, whatever it is: a
    // test's way to the watch on a platform that does tell.
    explicit InFront(bool minimiseUntold);

    // Some window managers (openbox among them) offer a minimise button all the same, and a
    // taskbar or a key may minimise any window; the game's tick and crashes must not run on
    // unseen. So a minimised window comes straight back, raised and active so that the next key
    // press reaches it. A hidden window is left as it is. Called at each change of state.
    void comeBackFromMinimise(QWidget& window);

    // Wayland tells a program nothing when the compositor minimises one of its windows: no
    // state change comes. So there a shown window that stays undrawn for a second while the
    // keyboard is outside the program counts as minimised, and comes back, in front and with
    // the keyboard. Called when a window is shown.
    void watchForUnseenMinimise(QWidget& window);

    // While a modal window is open, the windows it blocks take no key press. When the player
    // brings one of them to the front all the same (some Wayland compositors let them, whatever
    // the modal window's owner), the modal window comes back in front of it with the keyboard,
    // so that its keys still work. Called at each activation of a window.
    void keepModalWindowInFront(QWidget& activated);

private:
    void bringToFront(QWidget& modal);

    // A modal window being shown afresh, until it has the keyboard again: the compositor
    // activates a blocked window in between, which must not start another round.
    QPointer<QWidget> reshown_;
    bool minimiseUntold_;
    // What the work queued for later hangs on: none of it runs once this is gone.
    QObject alive_;
    // Watches the shown windows' exposure on Wayland (see watchForUnseenMinimise).
    std::unique_ptr<QObject> unexposedWatch_;
};

} // namespace desktop
