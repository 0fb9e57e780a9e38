#pragma once

#include <QAccessible>

class QWidget;

namespace ui {

// What a screen reader is told a widget is: a window (frame) or a dialog rather than a bare
// client area, an image, the playfield's canvas, a status bar. Set it before the widget is
// first shown.
void setAccessibleRole(QWidget& widget, QAccessible::Role role);

// Tells a screen reader to read out the widget's name (a label's text) now: a
// QAccessibleAnnouncementEvent from Qt 6.8 on. An earlier Qt has none, so there the widget, in
// the notification role, is reported as shown again, which screen readers read out.
void announce(QWidget& widget);

} // namespace ui
