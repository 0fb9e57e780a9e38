// Decodes a picture at build time into raw 32-bit pixels, so that the program can show it
// without loading an image decoder at start-up.
//
//   raw_picture <picture> <output>
//
// Output: width and height as 32-bit little-endian numbers, then the rows of pixels in
// QImage::Format_RGB32, top to bottom, with no padding.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: raw_picture <picture> <output>\n", stderr);
        return 2;
    }
    const QImage picture =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "raw_picture: cannot read %s\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "raw_picture: cannot write %s\n", argv[2]);
        return 1;
    }
    const quint32 size[2] = {qToLittleEndian(static_cast<quint32>(picture.width())),
                             qToLittleEndian(static_cast<quint32>(picture.height()))};
    out.write(reinterpret_cast<const char*>(size), sizeof size);
    for (int y = 0; y < picture.height(); ++y) {
        out.write(reinterpret_cast<const char*>(picture.constScanLine(y)), picture.width() * 4);
    }
    return out.error() == QFileDevice::NoError ? 0 : 1;
}
