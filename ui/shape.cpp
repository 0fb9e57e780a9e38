#include "ui/shape.h"

#include "ui/colors.h"
#include "ui/paint_context.h"

#include <QPainter>

namespace ui {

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
        // The pattern is anchored to the frame, so the lines of neighbouring blocks line up.
        painter.setBrushOrigin(0, 0);
        painter.fillRect(box, context.hatch(fill));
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
