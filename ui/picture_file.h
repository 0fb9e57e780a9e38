#pragma once

#include <QImage>
#include <QResource>
#include <QSize>
#include <QString>

#include <optional>

// Reading a picture at the size it is drawn at. Both the runtime and the build-time tool that
// prepares copies for the executable (tools/raw_picture) read pictures through here, so a
// prepared copy holds exactly the pixels the runtime would decode at that size.
namespace ui {

// A picture file read at exactly the given size, stretched to it.
QImage readPictureScaled(const QString& imagePath, QSize size);

// How a copy prepared at build time holds its pixels. Its resource name ends in the format's
// name, so the copy is found, and written by the build-time tool, in the format it was asked in.
enum class PreparedFormat {
    // ".rgb32": the screen's own 4-byte pixels, which a repaint copies as they are.
    Rgb32,
    // ".rgb888": 3-byte pixels, each row padded to whole 4-byte words: a quarter less memory,
    // turned into the screen's format at every repaint.
    Rgb888,
};

// A copy of a picture prepared at build time at one size, stored uncompressed in the resources
// under the picture's own name followed by "@<width>x<height>.<format>".
QString preparedCopyName(const QString& imagePath, QSize size, PreparedFormat format);
// The format a file name's ending ("rgb32", "rgb888") names, if any.
std::optional<PreparedFormat> preparedFormatNamed(const QString& ending);
QImage::Format imageFormat(PreparedFormat format);
qsizetype preparedCopyRowBytes(int width, PreparedFormat format);

// Which of the executable's pages that hold a resource's bytes a word to the kernel is about.
enum class ResourcePages {
    WhollyItsOwn, // those that hold nothing else
    AllItTouches, // every one that holds any of it
};
// Gives the kernel advice (madvise) about the pages of the executable that hold a resource.
void adviseResourcePages(const QResource& resource, ResourcePages pages, int advice);

// The prepared copy at that size, in whichever format it was prepared in, read where it lies
// in the executable: no decoder, no copy.
std::optional<QImage> preparedCopy(const QString& imagePath, QSize size);

} // namespace ui
