// Between the ratios the help picture is drawn for, the window shows the next larger copy
// scaled down smoothly. CTest runs this program at a ratio of 1.75, where the copy for 2 is
// drawn at seven eighths of its size.
#include "help/frm_info.h"
#include "help/help_picture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The mean difference of the green level between two images of the same size, leaving out a
// rectangle.
double meanDifference(const QImage& a, const QImage& b, const QRect& leftOut) {
    long total = 0;
    long compared = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!leftOut.contains(x, y)) {
                total += std::abs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y)));
                ++compared;
            }
        }
    }
    return double(total) / double(compared);
}

TEST(FrmInfoScaling, ACopyDrawnSmallerIsScaledSmoothly) {
    help::FrmInfo window{[](ui::Form&) {}};
    const double dpr = window.devicePixelRatioF();
    if (help::helpPictureScale(dpr) == dpr) {
        GTEST_SKIP() << "at a ratio of " << dpr << " a copy is drawn at its own size";
    }
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage copy = help::helpPicture(help::helpPictureScale(dpr));
    const QImage smooth =
        copy.scaled(QSizeF(copy.size() * (dpr / copy.devicePixelRatio())).toSize(),
                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32)
            .copy(QRect(QPoint(0, 0), shot.size()));
    const QRect button = window.Command1.geometry();
    const QRect buttonInShot(button.topLeft() * dpr - QPoint(2, 2),
                             button.bottomRight() * dpr + QPoint(3, 3));
    // Qt's smooth drawing and QImage's smooth scaling differ by 1.6 levels on average here;
    // the copy drawn without smoothing differs from it by 3.6.
    EXPECT_LT(meanDifference(shot, smooth, buttonInShot), 2.5)
        << "mean difference of the green level from the copy scaled smoothly";
}

} // namespace
