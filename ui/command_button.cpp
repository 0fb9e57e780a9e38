#include "ui/command_button.h"

#include "ui/call_program.h"
#include "ui/twips.h"

#include <utility>

namespace ui {

CommandButton::CommandButton(QWidget& parent, float left, float top, float width, float height,
                             const QString& caption)
    : QPushButton(caption, &parent) {
    setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
    setAutoDefault(false);
    setDefault(false);
}

void CommandButton::onClick(std::function<void()> handler) {
    connect(this, &QPushButton::clicked, this,
            [handler = std::move(handler)] { callProgram(handler); });
}

} // namespace ui
