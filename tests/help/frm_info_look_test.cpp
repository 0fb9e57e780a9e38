// The help window as the player sees it, grabbed at the screen's device pixel ratio (CTest
// runs this program at 1, 1.25, 1.5, 2 and 3; QT_SCALE_FACTOR picks the ratio). The expectations
// come from help.jpg, the 350 x 400 picture itself, and from text that Qt draws at the same ratio
// in the game window's label fonts.
#include "game/fonts.h"
#include "help/frm_info.h"

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const QSize clientArea(347, 398); // 5205 x 5970 twips

// How sharp the text of an image is: the mean run of soft pixels (between 15 % and 85 % of the
// way from white to the darkest colour) across a glyph's edge. About one pixel where the glyphs
// are drawn at the image's resolution; as many as the picture is enlarged by otherwise.
double meanEdgeWidth(const QImage& image, const QRect& area) {
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            darkest = std::min(darkest, qGreen(image.pixel(x, y)));
        }
    }
    // The green level tells white from the help text's blue best; the labels' text is black.
    const auto soft = [&](QPoint p) {
        const double ink = double(255 - qGreen(image.pixel(p))) / (255 - darkest);
        return ink > 0.15 && ink < 0.85;
    };
    long runs = 0;
    long softPixels = 0;
    const auto walk = [&](QPoint p, QPoint step, int length) {
        int run = 0;
        for (int i = 0; i <= length; ++i, p += step) {
            if (i < length && soft(p)) {
                ++run;
            } else if (run > 0) {
                ++runs;
                softPixels += run;
                run = 0;
            }
        }
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        walk(QPoint(area.left(), y), QPoint(1, 0), area.width());
    }
    for (int x = area.left(); x <= area.right(); ++x) {
        walk(QPoint(x, area.top()), QPoint(0, 1), area.height());
    }
    return runs == 0 ? 0 : double(softPixels) / double(runs);
}

// Text of the game window's status and credit labels, as Qt draws it at this ratio.
QImage labelText(double dpr) {
    QImage image(QSize(420, 60) * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(game::statusFont());
    painter.drawText(QPointF(5, 20), QStringLiteral("Score 123450  Chances remaining 7"));
    painter.setFont(game::creditFont());
    painter.drawText(QPointF(5, 48), QStringLiteral("Korravane, a cave, a yellow box"));
    return image;
}

class FrmInfoLook : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(picture.isNull()) << HELP_JPG;
        dpr = window.devicePixelRatioF();
        shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect button = window.Command1.geometry();
        buttonInShot = QRect(QPoint(int(std::floor(button.left() * dpr)) - 1,
                                    int(std::floor(button.top() * dpr)) - 1),
                             QPoint(int(std::ceil((button.right() + 1) * dpr)),
                                    int(std::ceil((button.bottom() + 1) * dpr))));
    }

    help::FrmInfo window{[](ui::Form&) {}};
    const QImage picture = QImage(QStringLiteral(HELP_JPG)).convertToFormat(QImage::Format_RGB32);
    double dpr = 1;
    QImage shot;
    QRect buttonInShot; // device pixels the Close button may touch
};

TEST_F(FrmInfoLook, AtScaleOneItIsThePictureItselfFromTheTopLeftCorner) {
    if (dpr != 1) {
        GTEST_SKIP() << "at a ratio of " << dpr << " the picture is drawn afresh";
    }
    ASSERT_EQ(picture.size(), QSize(350, 400));
    ASSERT_EQ(shot.size(), clientArea);
    int differing = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!buttonInShot.contains(x, y) && shot.pixel(x, y) != picture.pixel(x, y)) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(FrmInfoLook, ThePictureCoversTheClientAreaAtEveryScale) {
    EXPECT_EQ(shot.size(), (QSizeF(clientArea) * dpr).toSize());
    const QRgb face = window.palette().color(QPalette::Button).rgb();
    int faceColoured = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!buttonInShot.contains(x, y) && shot.pixel(x, y) == face) {
                ++faceColoured;
            }
        }
    }
    EXPECT_EQ(faceColoured, 0) << "pixels of the button face outside the button";
}

TEST_F(FrmInfoLook, ItIsTheSamePictureAtEveryScale) {
    // Brought back to logical pixels, the window matches the picture: same layout, text and
    // colours. Only the glyphs' edges differ a little, crisp here and softened by JPEG there:
    // at 1.25 to 3 the mean difference is 3.6 to 5 levels, with up to 410 pixels far off. The
    // picture moved by one logical pixel gives 9 to 12 levels and over 3000 such pixels.
    const QImage logical = shot.scaled(clientArea, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect button(window.Command1.geometry().adjusted(-1, -1, 1, 1));
    long total = 0;
    int far = 0;
    int compared = 0;
    for (int y = 0; y < clientArea.height(); ++y) {
        for (int x = 0; x < clientArea.width(); ++x) {
            if (button.contains(x, y)) {
                continue;
            }
            const int difference =
                std::abs(qGreen(logical.pixel(x, y)) - qGreen(picture.pixel(x, y)));
            total += difference;
            far += difference > 96 ? 1 : 0;
            ++compared;
        }
    }
    EXPECT_LT(double(total) / compared, 7.0) << "mean difference of the green level";
    EXPECT_LT(far, 1500) << "pixels whose green level differs by more than 96";
}

TEST_F(FrmInfoLook, ItsTextIsAsSharpAsTheGameWindowsLabelsAtThisScale) {
    if (dpr == 1) {
        GTEST_SKIP() << "at a ratio of 1 the window shows the picture as it is";
    }
    // The text lies above 300 logical pixels; the Close button below. Drawn at the screen's
    // resolution the edges are 1.4 to 1.75 pixels wide against the labels' 1.4 to 1.6; the
    // picture enlarged from 350 x 400 gives 2.8 (at 1.25) to 4.5 (at 2), more if smoothed.
    const double help = meanEdgeWidth(shot, QRect(0, 0, shot.width(), int(300 * dpr)));
    const QImage labels = labelText(dpr);
    const double label = meanEdgeWidth(labels, labels.rect());
    EXPECT_LT(help, label * 1.25) << "mean width of the glyphs' soft edges, device pixels";
}

} // namespace
