#pragma once

class QEvent;
class QWidget;

namespace desktop {

// Keeps the window the player has to deal with in front, with the keyboard. Each is called
// from a window's event handling with every event of a kind it gets.

// The program's windows have no minimise button, but some window managers (openbox among
// them) still offer one, and a taskbar or a key may minimise any window. The game's tick and
// crashes must not run on unseen, so a minimised window comes straight back, once the window
// manager has finished minimising it: raised and active, so that the next key press reaches it
// (some window managers leave the keyboard elsewhere otherwise). A hidden window is left as it
// is. On Wayland, which does not tell a program that its window was minimised, the window
// comes back once it has stayed undrawn for a second without the keyboard. Call from event.
void comeBackFromMinimise(QWidget& window, const QEvent& event);

// While a modal window is open, the windows it blocks take no key press. When the player brings
// one of them to the front all the same (some Wayland compositors let them, whatever the
// modal window's owner), the modal window comes back in front of it with the keyboard, so that
// its keys still work. Call from event.
void keepModalWindowInFront(QWidget& window, const QEvent& event);

} // namespace desktop
