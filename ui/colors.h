#pragma once

#include "ui/numbers.h"

#include <QColor>

namespace ui {

// Colours are held as 0x00BBGGRR numbers.
inline QColor fromBgr(Long bgr) {
    const auto v = static_cast<std::uint32_t>(bgr.value());
    return QColor(static_cast<int>(v & 0xffU), static_cast<int>((v >> 8) & 0xffU),
                  static_cast<int>((v >> 16) & 0xffU));
}

} // namespace ui
