#include "help/help_picture_view.h"

#include "help/help_picture.h"
#include "help/help_text.h"
#include "ui/accessible.h"

#include <QPainter>

namespace help {

HelpPictureView::HelpPictureView(QWidget& window) : QWidget(&window) {
    // No name of its own: screen readers read a picture without a name by its description,
    // in flat review too.
    ui::setAccessibleRole(*this, QAccessible::Graphic);
    setAccessibleDescription(helpPictureDescription());
    setGeometry(window.rect());
    // Clicks go through to the window, as they would on a picture drawn by the window itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HelpPictureView::paintEvent(QPaintEvent* /*event*/) {
    // The copy follows the screen's ratio, which changes when the window moves to another
    // screen.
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
