#pragma once

#include <QPushButton>

#include <functional>

namespace ui {

// A push button placed in twips; its click handler runs through the error boundary. With the
// focus it is pressed by Space, Return or keypad Enter; it is never a window's default or
// cancel button, so Escape and Return elsewhere in the window leave it alone.
class CommandButton final : public QPushButton {
public:
    CommandButton(QWidget& parent, float left, float top, float width, float height,
                  const QString& caption);
    void onClick(std::function<void()> handler);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace ui
