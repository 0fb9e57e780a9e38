#include "help/frm_info.h"

#include <QPainter>
#include <QResource>
#include <QtEndian>

#include <utility>

namespace help {

namespace {

// The help picture, decoded at build time into raw pixels that stay where they lie in the
// executable (see assets/CMakeLists.txt): width and height, then rows of RGB32 pixels.
QImage helpPicture() {
    static const QByteArray raw =
        QResource(QStringLiteral(":/assets/help.rgb32")).uncompressedData();
    constexpr qsizetype header = 8;
    if (raw.size() < header) {
        return {};
    }
    const auto width = qFromLittleEndian<quint32>(raw.constData());
    const auto height = qFromLittleEndian<quint32>(raw.constData() + 4);
    if (raw.size() != header + qsizetype(width) * height * 4) {
        return {};
    }
    return QImage(reinterpret_cast<const uchar*>(raw.constData() + header), int(width), int(height),
                  int(width) * 4, QImage::Format_RGB32);
}

} // namespace

FrmInfo::FrmInfo(std::function<void(ui::Form&)> closeClicked)
    : ui::Form(QStringLiteral("Help"), 5205, 5970),
      Command1(*new ui::CommandButton(*this, 3720, 5235, 1080, 405, QStringLiteral("Close"))),
      picture_(helpPicture()) {
    // Where the picture does not reach, the window shows the button face.
    setBackgroundRole(QPalette::Button);
    Command1.onClick([this, clicked = std::move(closeClicked)] { clicked(*this); });
    Command1.setFocus();
}

void FrmInfo::paintEvent(QPaintEvent* /*event*/) {
    // Drawn at its own size from the top-left corner; the window cuts off what lies beyond.
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

} // namespace help
