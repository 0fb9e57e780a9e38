#include "ui/paint_context.h"

#include <QImage>

namespace ui {

const QBrush& HatchBrushes::brush(QColor color, int spacing, int lineWidth) {
    for (const Entry& entry : entries_) {
        if (entry.color == color.rgba() && entry.spacing == spacing &&
            entry.lineWidth == lineWidth) {
            return entry.brush;
        }
    }
    // One tile: a line in the colour at the top, transparent below it.
    QImage tile(8, spacing, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    for (int y = 0; y < lineWidth && y < spacing; ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            tile.setPixelColor(x, y, color);
        }
    }
    entries_.push_back({color.rgba(), spacing, lineWidth, QBrush(tile)});
    return entries_.back().brush;
}

} // namespace ui
