#pragma once

#include <QImage>

namespace help {

// The help picture is drawn for several scales, device pixels to a logical pixel. At 1 it is
// help.jpg's 350 x 400 pixels, shown as they are; the others (1.25, 1.5, 2 and 3) are drawn
// from the same text by tools/help_picture, so that their glyphs are as sharp as that ratio allows.

// The scale to show on a screen with this device pixel ratio: 1 for a ratio of 1 or less,
// else the smallest scale at or above it (3 beyond 3), which the painter scales down smoothly
// where the two differ.
qreal helpPictureScale(qreal devicePixelRatio);

// The picture at one of those scales, its devicePixelRatio set to the scale: drawn at (0, 0)
// it covers 350 x 400 logical pixels.
QImage helpPicture(qreal scale);

} // namespace help
