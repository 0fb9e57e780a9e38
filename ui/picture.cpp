#include "ui/picture.h"

#include "ui/paint_context.h"

#include <QImage>
#include <QPainter>

#include <utility>

namespace ui {

Picture::Picture(Frame& frame, QString imagePath, float left, float top, float width, float height)
    : Control(frame), imagePath_(std::move(imagePath)), left_(left), top_(top), width_(width),
      height_(height) {
}

void Picture::paint(QPainter& painter, const PaintContext& context) const {
    const QRect target(QPoint(context.px(left_), context.px(top_)),
                       QPoint(context.px(left_ + width_) - 1, context.px(top_ + height_) - 1));
    if (scaled_.size() != target.size()) {
        // Scaled from the full-resolution original, so the picture stays sharp at any scale.
        scaled_ = QPixmap::fromImage(
            QImage(imagePath_)
                .scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    painter.drawPixmap(target.topLeft(), scaled_);
}

} // namespace ui
