#pragma once

#include <QLabel>

namespace ui {

// A label placed in twips on its window, with a caption and a fixed size.
class Label final : public QLabel {
public:
    Label(QWidget& parent, float left, float top, float width, float height,
          const QString& caption);

    QString caption() const { return text(); }
    // A caption written again unchanged is no news: nothing is redrawn or sent to a screen
    // reader.
    void setCaption(const QString& caption);

    // A screen reader reads the label out whenever its caption changes, as a notification.
    void announceChanges();

private:
    bool announces_ = false;
};

} // namespace ui
