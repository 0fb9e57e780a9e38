#include "ui/picture_file.h"

#include <QImageReader>
#include <QResource>

namespace ui {

QImage readPictureScaled(const QString& imagePath, QSize size) {
    // The decoder reads the picture straight at the smallest fraction of its full resolution
    // that still covers the size, then scales it smoothly: as sharp as scaling the original,
    // without ever holding the original in memory.
    QImageReader reader(imagePath);
    reader.setScaledSize(size);
    reader.setQuality(100);
    return reader.read();
}

QString preparedCopyName(const QString& imagePath, QSize size) {
    return QStringLiteral("%1@%2x%3.rgb").arg(imagePath).arg(size.width()).arg(size.height());
}

qsizetype preparedCopyRowBytes(int width) {
    return (qsizetype(width) * 3 + 3) / 4 * 4;
}

std::optional<QImage> preparedCopy(const QString& imagePath, QSize size) {
    const QResource resource(preparedCopyName(imagePath, size));
    const qsizetype rowBytes = preparedCopyRowBytes(size.width());
    // Only bytes stored as they are can be drawn where they lie.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() != rowBytes * size.height()) {
        return std::nullopt;
    }
    return QImage(resource.data(), size.width(), size.height(), rowBytes, QImage::Format_RGB888);
}

} // namespace ui
