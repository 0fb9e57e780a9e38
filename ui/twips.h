#pragma once

#include <cmath>

namespace ui {

// Lengths are twips: 1/1440 inch, 15 to a logical pixel at 96 dots per inch.
inline constexpr double twipsPerPixel = 15.0;

// The logical pixel nearest to a twip coordinate (window and widget geometry).
inline int toPixels(double twips) {
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

// The device pixel nearest to a twip coordinate at a device pixel ratio. Painting rounds every
// edge with this one function, so blocks that share an edge in twips share it in pixels too:
// no gap and no seam at any scale.
inline int toDevicePixels(double twips, double devicePixelRatio) {
    return static_cast<int>(std::lround(twips * devicePixelRatio / twipsPerPixel));
}

} // namespace ui
