#include "ui/picture_file.h"

#include <QImageReader>
#include <QResource>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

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

namespace {

// Gives a copy's pages a mapping of their own, before anything reads them. The kernel keeps
// the executable in pieces of up to a few MiB and, when one page is read, maps the whole piece
// around it if it lies wholly inside that page's mapping: a piece reaching past the copy would
// bring in the neighbouring pictures, never drawn at this size. Asking for no huge pages over
// the copy (it needs none) splits it off into a mapping of its own, so a piece reaching past
// it is mapped only in part; reading ahead and reclaim go on as before.
void mapApart(const QResource& resource) {
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(resource.data());
    const std::uintptr_t first = start / page * page;
    const std::uintptr_t end = (start + std::uintptr_t(resource.size()) + page - 1) / page * page;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_NOHUGEPAGE);
}

} // namespace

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
    mapApart(resource);
    return QImage(resource.data(), size.width(), size.height(), rowBytes, QImage::Format_RGB888);
}

} // namespace ui
