#include "ui/shape.h"

#include "ui/colors.h"
#include "ui/paint_context.h"

#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

// Fill style 2: lines counted from the frame's top edge, so that neighbouring blocks' lines line
// up. Each is a plain rectangle fill: Qt hands tall texture-brush fills to its thread pool, which
// costs more than the lines themselves.
void fillHorizontalLines(QPainter& painter, const QRect& box, const QColor& color, int spacing,
                         int lineWidth) {
    const int thickness = std::min(lineWidth, spacing);
    const int intoPeriod = ((box.top() % spacing) + spacing) % spacing;
    for (int lineTop = box.top() - intoPeriod; lineTop <= box.bottom(); lineTop += spacing) {
        const int top = std::max(lineTop, box.top());
        const int bottom = std::min(lineTop + thickness - 1, box.bottom());
        if (top <= bottom) {
            painter.fillRect(QRect(box.left(), top, box.width(), bottom - top + 1), color);
        }
    }
}

} // namespace

void Shape::paint(QPainter& painter, const PaintContext& context) const {
    const int x0 = context.px(d_.left);
    const int y0 = context.px(d_.top);
    const QRect box(QPoint(x0, y0),
                    QPoint(context.px(d_.left + d_.width) - 1, context.px(d_.top + d_.height) - 1));
    if (box.isEmpty()) {
        return;
    }
    const QColor fill = fromBgr(d_.fillColor);
    if (d_.fillStyle == FillStyle::Solid) {
        painter.fillRect(box, fill);
    } else {
        fillHorizontalLines(painter, box, fill, context.hatchSpacing, context.lineWidth);
    }
    if (d_.outlined) {
        const int w = context.lineWidth;
        painter.fillRect(QRect(box.left(), box.top(), box.width(), w), context.outline);
        painter.fillRect(QRect(box.left(), box.bottom() - w + 1, box.width(), w), context.outline);
        painter.fillRect(QRect(box.left(), box.top(), w, box.height()), context.outline);
        painter.fillRect(QRect(box.right() - w + 1, box.top(), w, box.height()), context.outline);
    }
}

} // namespace ui
