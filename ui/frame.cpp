#include "ui/frame.h"

#include "ui/paint_context.h"
#include "ui/twips.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

Frame::Frame(QWidget& parent, float left, float top, float width, float height, QColor background)
    : QWidget(&parent), width_(width), height_(height), background_(background) {
    setGeometry(toPixels(left), toPixels(top), static_cast<int>(std::ceil(width / twipsPerPixel)),
                static_cast<int>(std::ceil(height / twipsPerPixel)));
    setFocusPolicy(Qt::NoFocus);
    // Every pixel inside the clip rectangle is painted, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Frame::~Frame() = default;

void Frame::bringToFront(const Control& control) {
    const auto it = std::find(zOrder_.begin(), zOrder_.end(), &control);
    if (it != zOrder_.end()) {
        std::rotate(it, it + 1, zOrder_.end());
        update();
    }
}

PaintContext Frame::paintContext(double devicePixelRatio) const {
    PaintContext context;
    context.devicePixelRatio = devicePixelRatio;
    context.lineWidth = std::max(1, static_cast<int>(std::lround(devicePixelRatio)));
    context.hatchSpacing = std::max(2, static_cast<int>(std::lround(8 * devicePixelRatio)));
    context.outline = palette().color(QPalette::WindowText);
    return context;
}

void Frame::render(QPainter& painter, double devicePixelRatio) {
    const PaintContext context = paintContext(devicePixelRatio);
    painter.save();
    // From here on the painter counts device pixels.
    painter.scale(1 / devicePixelRatio, 1 / devicePixelRatio);
    const QRect inside(0, 0, context.px(width_), context.px(height_));
    painter.setClipRect(inside);
    painter.fillRect(inside, background_);
    for (const Control* control : zOrder_) {
        if (control->visible()) {
            control->paint(painter, context);
        }
    }
    painter.restore();
}

void Frame::showEvent(QShowEvent* /*event*/) {
    // Pictures are decoded and scaled before the window's first paint, while the window has
    // no drawing buffer yet: the decoder's working copies and the buffer, each megabytes at a
    // device pixel ratio of 2, are then never held at the same time.
    const PaintContext context = paintContext(devicePixelRatioF());
    for (const Control* control : zOrder_) {
        control->prepare(context);
    }
}

void Frame::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The frame widget is sized in whole logical pixels; the strip beyond its twip size
    // belongs to the window behind it.
    painter.fillRect(rect(), parentWidget()->palette().color(parentWidget()->backgroundRole()));
    render(painter, devicePixelRatioF());
}

} // namespace ui
