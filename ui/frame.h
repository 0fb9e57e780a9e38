#pragma once

#include "ui/control.h"
#include "ui/paint_context.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace ui {

// A frame: a child widget that owns lightweight controls in a z-ordered list, paints them back
// to front and clips them to its own rectangle.
class Frame final : public QWidget {
public:
    // Position and size in twips within the parent's client area.
    Frame(QWidget& parent, float left, float top, float width, float height, QColor background);
    ~Frame() override;

    float width() const { return width_; }
    float height() const { return height_; }

    // Creates a control owned by this frame, in front of those created before it.
    template <class C, class... Args>
    C& add(Args&&... args) {
        auto control = std::make_unique<C>(*this, std::forward<Args>(args)...);
        C& result = *control;
        zOrder_.push_back(&result);
        owned_.push_back(std::move(control));
        update();
        return result;
    }

    void bringToFront(const Control& control);
    // Back to front.
    const std::vector<Control*>& zOrder() const { return zOrder_; }

    // Paints the frame and its controls with a painter in logical pixels whose device has the
    // given pixel ratio; paintEvent uses it, and tests and benchmarks render through it too.
    void render(QPainter& painter, double devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    PaintContext paintContext(double devicePixelRatio) const;

    float width_;
    float height_;
    QColor background_;
    std::vector<std::unique_ptr<Control>> owned_;
    std::vector<Control*> zOrder_;
};

} // namespace ui
