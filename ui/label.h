#pragma once

#include <QLabel>

namespace ui {

// A label placed in twips on its window, with a caption and a fixed size.
class Label final : public QLabel {
public:
    Label(QWidget& parent, float left, float top, float width, float height,
          const QString& caption);

    QString caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
};

} // namespace ui
