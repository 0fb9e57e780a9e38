#include "ui/picture.h"

#include "ui/paint_context.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <utility>

namespace ui {

Picture::Picture(Frame& frame, QString imagePath, float left, float top, float width, float height)
    : Control(frame), imagePath_(std::move(imagePath)), left_(left), top_(top), width_(width),
      height_(height) {
}

QRect Picture::target(const PaintContext& context) const {
    return {QPoint(context.px(left_), context.px(top_)),
            QPoint(context.px(left_ + width_) - 1, context.px(top_ + height_) - 1)};
}

void Picture::prepare(const PaintContext& context) const {
    scaleTo(target(context).size());
}

void Picture::paint(QPainter& painter, const PaintContext& context) const {
    const QRect where = target(context);
    scaleTo(where.size());
    painter.drawImage(where.topLeft(), scaled_);
}

void Picture::scaleTo(const QSize& size) const {
    if (scaled_.size() != size) {
        scaled_ = {}; // the old copy goes before the new one is made
        QImage image = loadScaled(imagePath_, size);
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB888);
        scaled_ = std::move(image);
    }
}

QImage Picture::loadScaled(const QString& imagePath, QSize size) {
    // The decoder reads the picture straight at the smallest fraction of its full resolution
    // that still covers the size, then scales it smoothly: as sharp as scaling the original,
    // without ever holding the original in memory.
    QImageReader reader(imagePath);
    reader.setScaledSize(size);
    reader.setQuality(100);
    return reader.read();
}

} // namespace ui
