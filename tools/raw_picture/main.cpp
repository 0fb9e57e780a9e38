// Decodes a picture at build time into raw pixels, so that the program can show it without
// loading an image decoder at start-up.
//
//   raw_picture <picture> <output>
//
// Output: width, height and the number of colours in a table as 32-bit little-endian numbers.
// A picture with a colour table (a palette PNG) is written as that table, in
// QImage::Format_RGB32 values, then one byte a pixel, an index into it. Any other picture has
// no table (the number is 0) and is written as rows of 32-bit pixels in QImage::Format_RGB32.
// Rows run top to bottom with no padding.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>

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

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: raw_picture <picture> <output>\n", stderr);
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "raw_picture: cannot read %s\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "raw_picture: cannot write %s\n", argv[2]);
        return 1;
    }
    writePixels(out, picture);
    return out.error() == QFileDevice::NoError ? 0 : 1;
}
