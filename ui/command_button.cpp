#include "ui/command_button.h"

#include "ui/call_program.h"
#include "ui/twips.h"

#include <QKeyEvent>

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

void CommandButton::keyPressEvent(QKeyEvent* event) {
    // Qt gives Return and Enter only to a default button, which this one must not be, so the
    // press is taken here and goes no further to the window's key-down handler.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace ui
