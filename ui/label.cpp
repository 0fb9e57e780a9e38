/*
 * Places a word-wrapped, plain-text label in twips. Once announceChanges has been called, every
 * real caption change is also announced to screen readers.
 */
#include "ui/label.h"

#include "ui/accessible.h"
#include "ui/twips.h"

namespace ui {

Label::Label(QWidget& parent, float left, float top, float width, float height,
             const QString& caption)
    : QLabel(caption, &parent) {
    setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Plain text keeps captions containing angle brackets from being read as rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void Label::setCaption(const QString& caption) {
    if (caption == text()) {
        return;
    }
    setText(caption);
    if (announces_) {
        announce(*this);
    }
}

void Label::announceChanges() {
    setAccessibleRole(*this, QAccessible::Notification);
    // Nothing clears the flag, so a label that announces keeps announcing for its whole life.
    announces_ = true;
}

} // namespace ui
