#pragma once

class QPainter;

namespace ui {

class Frame;
struct PaintContext;

// A lightweight control: no window of its own, painted by the frame that owns it.
class Control {
public:
    explicit Control(Frame& frame) : frame_(&frame) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool visible() const { return visible_; }
    void setVisible(bool visible);

    // Draws this control above every sibling from now on.
    void bringToFront();

    virtual void paint(QPainter& painter, const PaintContext& context) const = 0;
    // Makes ready what painting at this context will need, ahead of the first paint.
    virtual void prepare(const PaintContext& /*context*/) const {}

protected:
    // Every property change asks the frame for one coalesced repaint.
    void changed();

private:
    Frame* frame_;
    bool visible_ = true;
};

} // namespace ui
