#include "ui/picture_file.h"

#include <QImageReader>
#include <QResource>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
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

namespace {

constexpr std::array preparedFormats{PreparedFormat::Rgb32, PreparedFormat::Rgb888};

QString formatName(PreparedFormat format) {
    return format == PreparedFormat::Rgb32 ? QStringLiteral("rgb32") : QStringLiteral("rgb888");
}

} // namespace

QString preparedCopyName(const QString& imagePath, QSize size, PreparedFormat format) {
    return QStringLiteral("%1@%2x%3.%4")
        .arg(imagePath)
        .arg(size.width())
        .arg(size.height())
        .arg(formatName(format));
}

std::optional<PreparedFormat> preparedFormatNamed(const QString& ending) {
    for (const PreparedFormat format : preparedFormats) {
        if (ending == formatName(format)) {
            return format;
        }
    }
    return std::nullopt;
}

QImage::Format imageFormat(PreparedFormat format) {
    return format == PreparedFormat::Rgb32 ? QImage::Format_RGB32 : QImage::Format_RGB888;
}

void adviseResourcePages(const QResource& resource, ResourcePages pages, int advice) {
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(resource.data());
    const auto end = start + std::uintptr_t(resource.size());
    const bool whole = pages == ResourcePages::WhollyItsOwn;
    const std::uintptr_t firstPage = (whole ? start + page - 1 : start) / page * page;
    const std::uintptr_t endPage = (whole ? end : end + page - 1) / page * page;
    if (endPage > firstPage) {
        madvise(reinterpret_cast<void*>(firstPage), endPage - firstPage, advice);
    }
}

qsizetype preparedCopyRowBytes(int width, PreparedFormat format) {
    const int bytesPerPixel = format == PreparedFormat::Rgb32 ? 4 : 3;
    return (qsizetype(width) * bytesPerPixel + 3) / 4 * 4;
}

std::optional<QImage> preparedCopy(const QString& imagePath, QSize size) {
    for (const PreparedFormat format : preparedFormats) {
        const QResource resource(preparedCopyName(imagePath, size, format));
        const qsizetype rowBytes = preparedCopyRowBytes(size.width(), format);
        // Only bytes stored as they are can be drawn where they lie.
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression &&
            resource.size() == rowBytes * size.height()) {
            // Reading one page maps the whole multi-MiB piece of the executable around it when
            // the piece lies inside one mapping, neighbouring pictures included. MADV_NOHUGEPAGE
            // splits the copy off into a mapping of its own before anything reads it.
            adviseResourcePages(resource, ResourcePages::AllItTouches, MADV_NOHUGEPAGE);
            return QImage(resource.data(), size.width(), size.height(), rowBytes,
                          imageFormat(format));
        }
    }
    return std::nullopt;
}

} // namespace ui
