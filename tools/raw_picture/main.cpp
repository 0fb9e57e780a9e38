// Decodes a picture at build time into raw pixels, so that the program can show it without
// loading an image decoder.
//
//   raw_picture <picture> <output>
//   raw_picture --size <width>x<height> <picture> <output>
//
// With --size, the picture is read at that size exactly as the game reads it when it draws it
// (ui::readPictureScaled), and written as the game's prepared copy (ui::preparedCopy) in the
// format the output's name ends in (".rgb32" or ".rgb888"): rows of pixels, each padded to
// whole 4-byte words, and nothing else.
//
// Without, the output is width, height and the number of colours in a table as 32-bit little-endian
// numbers. A picture with a colour table (a palette PNG) is written as that table, in
// QImage::Format_RGB32 values, then one byte a pixel, an index into it. Any other picture has
// no table (the number is 0) and is written as rows of 32-bit pixels in QImage::Format_RGB32.
// Rows run top to bottom with no padding.
#include "ui/picture_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QtEndian>

#include <cstdio>
#include <optional>

namespace {

void writeNumber(QFile& out, quint32 number) {
    const quint32 littleEndian = qToLittleEndian(number);
    out.write(reinterpret_cast<const char*>(&littleEndian), sizeof littleEndian);
}

void writePixels(QFile& out, const QImage& picture) {
    const bool indexed = picture.format() == QImage::Format_Indexed8;
    const QImage pixels = indexed ? picture : picture.convertToFormat(QImage::Format_RGB32);
    writeNumber(out, static_cast<quint32>(pixels.width()));
    writeNumber(out, static_cast<quint32>(pixels.height()));
    writeNumber(out, indexed ? static_cast<quint32>(pixels.colorCount()) : 0);
    if (indexed) {
        for (const QRgb colour : pixels.colorTable()) {
            writeNumber(out, colour | 0xff000000u);
        }
    }
    const qsizetype rowBytes = qsizetype(pixels.width()) * (indexed ? 1 : 4);
    for (int y = 0; y < pixels.height(); ++y) {
        out.write(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes);
    }
}

void writePreparedCopy(QFile& out, const QImage& picture, ui::PreparedFormat format) {
    const QImage pixels = picture.convertToFormat(ui::imageFormat(format));
    const qsizetype pixelBytes = pixels.width() * (pixels.depth() / 8);
    const QByteArray padding(ui::preparedCopyRowBytes(pixels.width(), format) - pixelBytes, '\0');
    for (int y = 0; y < pixels.height(); ++y) {
        out.write(reinterpret_cast<const char*>(pixels.constScanLine(y)), pixelBytes);
        out.write(padding);
    }
}

std::optional<QSize> parseSize(const char* text) {
    const auto match =
        QRegularExpression(QStringLiteral("^([1-9][0-9]*)x([1-9][0-9]*)$")).match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

int usage() {
    std::fputs("usage: raw_picture [--size <width>x<height>] <picture> <output>\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::optional<QSize> size;
    if (argc == 5 && qstrcmp(argv[1], "--size") == 0) {
        size = parseSize(argv[2]);
        if (!size) {
            return usage();
        }
    } else if (argc != 3) {
        return usage();
    }
    const QString source = QString::fromLocal8Bit(argv[argc - 2]);
    const QString output = QString::fromLocal8Bit(argv[argc - 1]);
    const auto format = ui::preparedFormatNamed(QFileInfo(output).suffix());
    if (size && !format) {
        std::fprintf(stderr, "raw_picture: %s names no format (.rgb32 or .rgb888)\n",
                     argv[argc - 1]);
        return usage();
    }
    const QImage picture = size ? ui::readPictureScaled(source, *size) : QImage(source);
    if (picture.isNull()) {
        std::fprintf(stderr, "raw_picture: cannot read %s\n", argv[argc - 2]);
        return 1;
    }
    QFile out(output);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "raw_picture: cannot write %s\n", argv[argc - 1]);
        return 1;
    }
    if (size) {
        writePreparedCopy(out, picture, *format);
    } else {
        writePixels(out, picture);
    }
    return out.error() == QFileDevice::NoError ? 0 : 1;
}
