#pragma once

#include "ui/control.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace ui {

// A picture stretched to its rectangle, which is given in twips relative to the frame.
class Picture final : public Control {
public:
    Picture(Frame& frame, QString imagePath, float left, float top, float width, float height);

    void paint(QPainter& painter, const PaintContext& context) const override;
    void prepare(const PaintContext& context) const override;

    // The size in device pixels the picture is drawn at, at a device pixel ratio.
    QSize deviceSize(double devicePixelRatio) const;

private:
    QRect target(const PaintContext& context) const;
    // Keeps the picture's copy at the given size in device pixels, made again only when it changes.
    void scaleTo(const QSize& size) const;

    QString imagePath_;
    float left_;
    float top_;
    float width_;
    float height_;
    // The picture at its device-pixel size: the copy prepared at build time where there is one,
    // else decoded and scaled at the first paint at that size. A decoded photograph has no
    // alpha, so it is kept as RGB888: the same colours as RGB32 in a quarter less memory.
    mutable QImage scaled_;
};

} // namespace ui
