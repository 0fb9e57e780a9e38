#pragma once

#include "ui/twips.h"

#include <QBrush>
#include <QColor>

#include <vector>

namespace ui {

// Texture brushes for the horizontal-line fill style, made once per colour and scale.
class HatchBrushes {
public:
    const QBrush& brush(QColor color, int spacing, int lineWidth);

private:
    struct Entry {
        QRgb color;
        int spacing;
        int lineWidth;
        QBrush brush;
    };
    std::vector<Entry> entries_;
};

// What a control needs to paint itself. The painter works in device pixels, and every twip
// edge goes through x(), so neighbouring controls meet exactly.
struct PaintContext {
    double devicePixelRatio = 1;
    int lineWidth = 1;    // one logical pixel, in whole device pixels
    int hatchSpacing = 8; // distance between hatch lines: eight logical pixels, in device pixels
    QColor outline;       // the window-text colour
    HatchBrushes* hatches = nullptr;

    int px(double twips) const { return toDevicePixels(twips, devicePixelRatio); }
    const QBrush& hatch(QColor color) const {
        return hatches->brush(color, hatchSpacing, lineWidth);
    }
};

} // namespace ui
