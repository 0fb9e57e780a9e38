/*
 * Draws a picture stretched to its twip rectangle, converted to device pixels through the paint
 * context's px(). Both prepare and paint compute that rectangle and pass its size to scaleTo.
 * scaleTo keeps one copy at that size: the build-time prepared copy when the resources hold one,
 * otherwise the file decoded and scaled. deviceSize gives the drawn size at a ratio using a
 * default context.
 */
#include "ui/picture.h"

#include "ui/paint_context.h"
#include "ui/picture_file.h"

#include <QImage>
#include <QPainter>

#include <utility>

namespace ui {

namespace {

// The picture decoded and scaled now, in the form it is kept in.
QImage decodedCopy(const QString& imagePath, QSize size) {
    QImage image = readPictureScaled(imagePath, size);
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB888);
    return image;
}

} // namespace

Picture::Picture(Frame& frame, QString imagePath, float left, float top, float width, float height)
    : Control(frame), imagePath_(std::move(imagePath)), left_(left), top_(top), width_(width),
      height_(height) {
}

QRect Picture::target(const PaintContext& context) const {
    // The corners are inclusive, so the far edges end one pixel before the next twip edge: left 0
    // and width 1500 twips at ratio 2 give px(1500) = 200, so the right edge is 199 and the width
    // is 200.
    return {QPoint(context.px(left_), context.px(top_)),
            QPoint(context.px(left_ + width_) - 1, context.px(top_ + height_) - 1)};
}

QSize Picture::deviceSize(double devicePixelRatio) const {
    PaintContext context;
    context.devicePixelRatio = devicePixelRatio;
    return target(context).size();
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
    if (scaled_.size() == size) {
        return;
    }
    scaled_ = {}; // the old copy goes before the new one is made
    auto prepared = preparedCopy(imagePath_, size);
    scaled_ = prepared ? std::move(*prepared) : decodedCopy(imagePath_, size);
}

} // namespace ui
