#pragma once

#include <QImage>
#include <QWidget>

namespace help {

// The help picture, drawn at its own size from the top-left corner of the help window, which
// cuts off what lies beyond. To a screen reader it is an image whose description is the
// picture's text (help_text.h).
class HelpPictureView final : public QWidget {
public:
    explicit HelpPictureView(QWidget& window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_; // the help picture at the scale of the last paint (help_picture.h)
};

} // namespace help
