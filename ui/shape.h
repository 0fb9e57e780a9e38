#pragma once

#include "ui/control.h"
#include "ui/numbers.h"

namespace ui {

enum class FillStyle {
    Solid = 0,
    // Horizontal lines in the fill colour; between them the shape is transparent.
    HorizontalLine = 2,
};

// A rectangle shape. Position and size are single-precision twips relative to the frame.
class Shape final : public Control {
public:
    struct Design {
        float left = 0;
        float top = 0;
        float width = 0;
        float height = 0;
        Long fillColor = 0;
        FillStyle fillStyle = FillStyle::Solid;
        bool outlined = false; // a one-pixel outline in the window-text colour
    };

    Shape(Frame& frame, const Design& design) : Control(frame), d_(design) {}
    // A copy of another shape: a newly loaded control-array element.
    Shape(Frame& frame, const Shape& model) : Control(frame), d_(model.d_) {}

    float left() const { return d_.left; }
    float top() const { return d_.top; }
    float width() const { return d_.width; }
    float height() const { return d_.height; }
    Long fillColor() const { return d_.fillColor; }
    FillStyle fillStyle() const { return d_.fillStyle; }
    bool outlined() const { return d_.outlined; }

    void setLeft(float v) { set(d_.left, v); }
    void setTop(float v) { set(d_.top, v); }
    void setHeight(float v) { set(d_.height, v); }
    void setFillColor(Long v) { set(d_.fillColor, v); }
    void setFillStyle(FillStyle v) { set(d_.fillStyle, v); }

    void paint(QPainter& painter, const PaintContext& context) const override;

private:
    template <class T>
    void set(T& property, T value) {
        if (!(property == value)) {
            property = value;
            if (visible()) {
                changed();
            }
        }
    }

    Design d_;
};

} // namespace ui
