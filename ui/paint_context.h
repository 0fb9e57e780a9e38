#pragma once

#include "ui/twips.h"

#include <QColor>

namespace ui {

// What a control needs to paint itself. The painter works in device pixels, and every twip
// edge goes through px(), so neighbouring controls meet exactly.
struct PaintContext {
    double devicePixelRatio = 1;
    int lineWidth = 1;    // one logical pixel, in whole device pixels
    int hatchSpacing = 8; // distance between hatch lines: eight logical pixels, in device pixels
    QColor outline;       // the window-text colour

    int px(double twips) const { return toDevicePixels(twips, devicePixelRatio); }
};

} // namespace ui
