#include "help/frm_info.h"

#include "help/help_picture.h"

#include <QPainter>

#include <utility>

namespace help {

FrmInfo::FrmInfo(std::function<void(ui::Form&)> closeClicked, ui::Form* owner)
    : ui::Form(QStringLiteral("Help"), 5205, 5970, owner),
      Command1(*new ui::CommandButton(*this, 3720, 5235, 1080, 405, QStringLiteral("Close"))) {
    // Where the picture does not reach, the window shows the button face.
    setBackgroundRole(QPalette::Button);
    Command1.onClick([this, clicked = std::move(closeClicked)] { clicked(*this); });
    Command1.setFocus();
}

void FrmInfo::paintEvent(QPaintEvent* /*event*/) {
    // Drawn at its own size from the top-left corner; the window cuts off what lies beyond. The
    // copy follows the screen's ratio, which changes when the window moves to another screen.
    const qreal ratio = devicePixelRatioF();
    const qreal scale = helpPictureScale(ratio);
    if (picture_.isNull() || picture_.devicePixelRatio() != scale) {
        picture_ = helpPicture(scale);
    }
    QPainter painter(this);
    if (scale != ratio) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform); // scales the copy down
    }
    painter.drawImage(QPointF(0, 0), picture_);
}

} // namespace help
