#pragma once

#include <QAccessible>

class QWidget;

namespace ui {

// What a screen reader is told a widget is: a window (frame) or a dialog rather than a bare
// client area, an image, the playfield's canvas, a status bar. Set it before the widget is
// first shown.
void setAccessibleRole(QWidget& widget, QAccessible::Role role);

// Tells a screen reader that the widget has news to read out now: its name (a label's text).
// The toolkit has no announcement of its own, so the widget, in the notification role, is
// reported as shown again, which screen readers read out as a notification.
void announce(QWidget& widget);

} // namespace ui
