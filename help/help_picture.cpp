#include "help/help_picture.h"

#include "ui/picture_file.h"

#include <QResource>
#include <QtEndian>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <optional>

namespace help {

namespace {

// The copies tools/help_picture draws for higher ratios (see assets/CMakeLists.txt).
struct ScaledCopy {
    qreal scale;
    const char* resource;
};
constexpr std::array scaledCopies{
    ScaledCopy{1.25, ":/assets/help@1.25x.raw"},
    ScaledCopy{1.5, ":/assets/help@1.5x.raw"},
    ScaledCopy{2, ":/assets/help@2x.raw"},
    ScaledCopy{3, ":/assets/help@3x.raw"},
};

// A picture decoded at build time (tools/raw_picture): width, height and the number of colours
// in its table, then either the table and one index byte a pixel, or rows of RGB32 pixels.
struct RawPicture {
    quint32 width = 0;
    quint32 height = 0;
    quint32 colours = 0;
    const char* table = nullptr; // colours entries of 4 little-endian bytes
    const char* pixels = nullptr;
};

std::optional<RawPicture> parse(const QByteArray& raw) {
    constexpr qsizetype header = 12;
    if (raw.size() < header) {
        return std::nullopt;
    }
    RawPicture picture;
    picture.width = qFromLittleEndian<quint32>(raw.constData());
    picture.height = qFromLittleEndian<quint32>(raw.constData() + 4);
    picture.colours = qFromLittleEndian<quint32>(raw.constData() + 8);
    const qsizetype table = qsizetype(picture.colours) * 4;
    const qsizetype pixelBytes = picture.colours == 0 ? 4 : 1;
    if (picture.colours > 256 ||
        raw.size() != header + table + qsizetype(picture.width) * picture.height * pixelBytes) {
        return std::nullopt;
    }
    picture.table = raw.constData() + header;
    picture.pixels = picture.table + table;
    return picture;
}

// help.jpg's pixels, read where they lie in the executable: no copy is made.
QImage pictureAtOne() {
    static const QByteArray raw =
        QResource(QStringLiteral(":/assets/help.rgb32")).uncompressedData();
    const auto picture = parse(raw);
    if (!picture || picture->colours != 0) {
        return {};
    }
    return QImage(reinterpret_cast<const uchar*>(picture->pixels), int(picture->width),
                  int(picture->height), int(picture->width) * 4, QImage::Format_RGB32);
}

// A scaled copy, unpacked and turned from tints into RGB32 pixels for quick drawing; the
// unpacked bytes are let go at once, and so are the packed ones in the executable.
QImage scaledCopy(const ScaledCopy& copy) {
    const QResource resource(QString::fromLatin1(copy.resource));
    const QByteArray raw = resource.uncompressedData();
    // The packed bytes, read once, would otherwise stay counted in the program's memory as long
    // as it runs; the kernel reads them in again should they be needed after all.
    ui::adviseResourcePages(resource, ui::ResourcePages::WhollyItsOwn, MADV_DONTNEED);
    const auto picture = parse(raw);
    if (!picture || picture->colours == 0) {
        return {};
    }
    QImage tints(reinterpret_cast<const uchar*>(picture->pixels), int(picture->width),
                 int(picture->height), int(picture->width), QImage::Format_Indexed8);
    QList<QRgb> table(picture->colours);
    for (quint32 i = 0; i < picture->colours; ++i) {
        table[i] = qFromLittleEndian<quint32>(picture->table + 4 * i);
    }
    tints.setColorTable(table);
    QImage pixels = tints.convertToFormat(QImage::Format_RGB32);
    pixels.setDevicePixelRatio(copy.scale);
    return pixels;
}

} // namespace

qreal helpPictureScale(qreal devicePixelRatio) {
    // Ratios come from the screen's settings; a hair above a scale still counts as that scale.
    constexpr qreal slack = 1e-3;
    if (devicePixelRatio <= 1 + slack) {
        return 1;
    }
    const auto* copy = std::find_if(scaledCopies.begin(), scaledCopies.end(), [&](const auto& c) {
        return c.scale >= devicePixelRatio - slack;
    });
    return copy != scaledCopies.end() ? copy->scale : scaledCopies.back().scale;
}

QImage helpPicture(qreal scale) {
    const auto* copy = std::find_if(scaledCopies.begin(), scaledCopies.end(),
                                    [&](const auto& c) { return c.scale == scale; });
    return copy != scaledCopies.end() ? scaledCopy(*copy) : pictureAtOne();
}

} // namespace help
