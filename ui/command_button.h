#pragma once

#include <QPushButton>

#include <functional>

namespace ui {

// A push button placed in twips; its click handler runs through the error boundary.
class CommandButton final : public QPushButton {
public:
    CommandButton(QWidget& parent, float left, float top, float width, float height,
                  const QString& caption);
    void onClick(std::function<void()> handler);
};

} // namespace ui
