#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Reading a picture at the size it is drawn at. Both the game and the build-time tool that
// prepares copies for the executable (tools/raw_picture) read pictures through here, so a
// prepared copy holds exactly the pixels the game would decode at that size.
namespace ui {

// A picture file read at exactly the given size, stretched to it.
QImage readPictureScaled(const QString& imagePath, QSize size);

// A copy of a picture prepared at build time at one size: rows of RGB888 pixels, each row
// padded to whole 4-byte words, stored uncompressed in the resources under the picture's own
// name followed by "@<width>x<height>.rgb".
QString preparedCopyName(const QString& imagePath, QSize size);
qsizetype preparedCopyRowBytes(int width);

// The prepared copy at that size, read where it lies in the executable: no decoder, no copy.
std::optional<QImage> preparedCopy(const QString& imagePath, QSize size);

} // namespace ui
