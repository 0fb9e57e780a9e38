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
    // The picture at its device-pixel size. Where a copy of that size was prepared at build
    // time, it is that copy where it lies in the executable: no decoder is loaded and nothing
    // is copied. Otherwise it is decoded and scaled at the first paint at that scale, and only
    // the scaled copy is kept. A photograph decoded here has no alpha, so it is kept at 3 bytes
    // a pixel (RGB888) rather than the 4 of the screen's format: the same colours, a quarter
    // less memory. A prepared copy is in the format it was prepared in (assets/).
    mutable QImage scaled_;
};

} // namespace ui
