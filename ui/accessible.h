#pragma once

#include <QAccessible>

class QWidget;

namespace ui {

// What a screen reader is told a widget is: a window (frame) or a dialog rather than a bare
// client area, an image, the playfield's canvas, a status bar. Set it before the widget is
// first shown.
void setAccessibleRole(QWidget& widget, QAccessible::Role role);

// Tells a screen reader that the widget has news to read out now: its name (a label's text).
// With Qt 6.8 or later this is the toolkit's own announcement; with an earlier Qt, which has
// none, the widget, in the notification role, is reported as shown again.
void announce(QWidget& widget);

} // namespace ui
