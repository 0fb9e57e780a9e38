// The game window as the player sees it, grabbed at the screen's device pixel ratio (CTest
// runs this program at 1× and at 2×) and checked at pixel positions computed from twips.
#include "support/game_fixture.h"
#include "ui/colors.h"
#include "ui/picture.h"
#include "ui/twips.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <optional>

namespace {

using testing_support::GameFixture;

constexpr float frameLeft = 150; // boundary's place on the window, twips
constexpr float frameTop = 165;

class Form1Look : public GameFixture {
protected:
    void SetUp() override {
        dpr = form().devicePixelRatioF();
        shot = form().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A device pixel of the window at a point given in twips inside the frame.
    QColor inFrame(double x, double y) const {
        return shot.pixelColor(ui::toDevicePixels(frameLeft, dpr) + ui::toDevicePixels(x, dpr),
                               ui::toDevicePixels(frameTop, dpr) + ui::toDevicePixels(y, dpr));
    }
    // A device pixel of the window at a point given in twips of the client area.
    QColor inWindow(double x, double y) const {
        return shot.pixelColor(ui::toDevicePixels(x, dpr), ui::toDevicePixels(y, dpr));
    }
    // The background photograph alone, at the same scale, at a point inside the frame.
    QColor photo(double x, double y) const {
        static const QImage scaled = ui::Picture::loadScaled(":/assets/city-harbour.jpg",
                                                             QSize(ui::toDevicePixels(7050, dpr),
                                                                   ui::toDevicePixels(5205, dpr)))
                                         .convertToFormat(QImage::Format_RGB32);
        return scaled.pixelColor(ui::toDevicePixels(x, dpr),
                                 ui::toDevicePixels(y, dpr) - ui::toDevicePixels(-30, dpr));
    }
    // Whether a rectangle of the window, in twips, holds a pixel of a colour.
    bool holds(float left, float top, float width, float height, QColor color) const {
        const QRect area(ui::toDevicePixels(left, dpr), ui::toDevicePixels(top, dpr),
                         ui::toDevicePixels(width, dpr), ui::toDevicePixels(height, dpr));
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (shot.pixelColor(x, y) == color) {
                    return true;
                }
            }
        }
        return false;
    }

    double dpr = 1;
    QImage shot;
};

const QColor black(0, 0, 0);
const QColor red(255, 0, 0);
const QColor brown(128, 64, 0);
const QColor yellow(255, 255, 0);
const QColor darkGreen(0, 128, 0);

TEST_F(Form1Look, TheWindowIsItsDesignSizeOnTheWindowTextColour) {
    EXPECT_EQ(form().size(), QSize(487, 490));
    EXPECT_EQ(shot.size(), QSize(487, 490) * dpr);
    EXPECT_EQ(form().palette().color(QPalette::WindowText), black);
    EXPECT_EQ(inWindow(30, 30), black);                            // left of the frame
    EXPECT_EQ(inWindow(7290, 3000), black);                        // right of the frame
    EXPECT_EQ(inWindow(100, 7340), black);                         // below the last line
    EXPECT_EQ(form().windowIcon().cacheKey(), QIcon().cacheKey()); // no icon of its own
}

TEST_F(Form1Look, ThePhotographFillsTheFrameBehindEveryBlock) {
    // Column 1, between its ceiling (less than 3000 deep) and the box (Top 4005).
    for (const double y : {3300.0, 3700.0}) {
        EXPECT_EQ(inFrame(700, y), photo(700, y)) << y;
        EXPECT_NE(inFrame(700, y), QColor(192, 192, 192)); // not the frame's grey
    }
}

TEST_F(Form1Look, CeilingBlocksAreRedLinesWithThePhotographBetweenThem) {
    // wall(0), column 0: hatched from its top down to where its floor block covers it.
    const int left = ui::toDevicePixels(frameLeft + 230, dpr);
    const int top = ui::toDevicePixels(frameTop, dpr) + 2 * static_cast<int>(dpr);
    const int bottom = ui::toDevicePixels(frameTop + 2205, dpr) - 1;
    int redRows = 0;
    int photoRows = 0;
    for (int y = top; y < bottom; ++y) {
        const QColor pixel = shot.pixelColor(left, y);
        const double twipsY = (y / dpr) * ui::twipsPerPixel - frameTop;
        if (pixel == red) {
            ++redRows;
        } else if (pixel == photo(230, twipsY)) {
            ++photoRows;
        } else {
            ADD_FAILURE() << "neither a red line nor the photograph at device row " << y;
        }
    }
    // One line every eight logical pixels, the photograph in the seven between: an eighth of
    // the device rows are red at any whole scale.
    EXPECT_NEAR(redRows, (bottom - top) / 8.0, 2 * dpr);
    EXPECT_GT(photoRows, redRows * 5);
}

TEST_F(Form1Look, FloorBlocksAreSolidBrownAndTheBoxIsYellow) {
    EXPECT_EQ(inFrame(230, 4000), brown);                          // floor of column 0
    EXPECT_EQ(inFrame(485 + 435 / 2.0, 4005 + 420 / 2.0), yellow); // the box
    // The outline of a block is one logical pixel of the window-text colour.
    const int x = ui::toDevicePixels(frameLeft, dpr) + ui::toDevicePixels(465, dpr) - 1;
    const int y = ui::toDevicePixels(frameTop + 4000, dpr);
    EXPECT_EQ(shot.pixelColor(x, y), black);
    EXPECT_EQ(shot.pixelColor(x - static_cast<int>(dpr), y), brown);
}

TEST_F(Form1Look, OnlyASliverOfTheHiddenColumnShows) {
    const float floorTop = form().wall(31).top();
    ASSERT_LT(floorTop, 5160);
    const int y = ui::toDevicePixels(frameTop + (floorTop + 5175) / 2, dpr);
    const int edge = ui::toDevicePixels(frameLeft + 6975, dpr); // its left outline
    const int lineWidth = static_cast<int>(dpr);
    EXPECT_EQ(shot.pixelColor(edge, y), black);
    EXPECT_EQ(shot.pixelColor(edge + lineWidth, y), brown);
    // The frame ends at 7000 twips: beyond it lies the window's background.
    const int frameEnd = ui::toDevicePixels(frameLeft, dpr) + ui::toDevicePixels(7000, dpr);
    EXPECT_EQ(shot.pixelColor(frameEnd + lineWidth, y), black);
    EXPECT_EQ(shot.pixelColor(frameEnd + 3 * lineWidth, y), black);
}

TEST_F(Form1Look, StatusLabelsAreOpaqueBarsAndCreditLinesDarkGreen) {
    const QColor face = form().lblScore.palette().color(QPalette::Button);
    const QColor text = form().lblScore.palette().color(QPalette::ButtonText);
    EXPECT_EQ(form().lblScore.caption(), "Score");
    EXPECT_EQ(form().lblChances.caption(), "Chances remaining");
    EXPECT_EQ(inWindow(270 + 30, 5550 + 30), face);
    EXPECT_EQ(inWindow(210 + 30, 6090 + 30), face);
    EXPECT_TRUE(holds(270, 5550, 6750, 375, text)); // the caption is drawn
    EXPECT_TRUE(holds(210, 6090, 6795, 390, text));
    EXPECT_TRUE(holds(1080, 6540, 5100, 315, darkGreen));
    EXPECT_TRUE(holds(525, 6960, 6180, 285, darkGreen));
    EXPECT_EQ(inWindow(1080 + 15, 6540 + 15), black); // transparent around the text
}

// What the platform made of each label: the face it found, its size and weight, the colours and
// the text.
TEST_F(Form1Look, EachLabelHasItsFaceSizeWeightColoursAndText) {
    // A colour scheme whose button colours differ from every other colour, so that the status
    // labels show they follow the scheme's button colours.
    QPalette scheme = form().palette();
    const QColor buttonText(16, 32, 48);
    const QColor buttonFace(192, 208, 224);
    scheme.setColor(QPalette::ButtonText, buttonText);
    scheme.setColor(QPalette::Button, buttonFace);
    form().setPalette(scheme);
    struct Case {
        const ui::Label& label;
        const char* text;
        const char* family;
        double points;
        bool bold;
        QColor foreground;
        std::optional<QColor> background; // none: transparent
    };
    const Case cases[] = {
        {form().lblScore, "Score", "Comic Neue", 12, false, buttonText, buttonFace},
        {form().lblChances, "Chances remaining", "Comic Neue", 12, false, buttonText, buttonFace},
        {form().Label1, "Made by the Korravane team", "DejaVu Sans", 12, true, darkGreen,
         std::nullopt},
        {form().Label2, "https://korravane.example.org", "DejaVu Sans", 9.75, false, darkGreen,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ui::Label& label = c.label;
        EXPECT_EQ(label.caption().toStdString(), c.text);
        // Asked for, and found: sizes near each other can resolve to the same pixel size.
        EXPECT_DOUBLE_EQ(label.font().pointSizeF(), c.points);
        const QFontInfo font = label.fontInfo();
        EXPECT_EQ(font.family().toStdString(), c.family);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.points);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_FALSE(font.italic());
        EXPECT_FALSE(font.underline());
        EXPECT_FALSE(font.strikeOut());
        EXPECT_EQ(label.palette().color(label.foregroundRole()).name().toStdString(),
                  c.foreground.name().toStdString());
        EXPECT_EQ(label.autoFillBackground(), c.background.has_value());
        if (c.background) {
            EXPECT_EQ(label.palette().color(label.backgroundRole()).name().toStdString(),
                      c.background->name().toStdString());
        }
        EXPECT_TRUE(label.alignment() & Qt::AlignHCenter);
    }
}

TEST_F(Form1Look, NeighbouringBlocksMeetWithoutGapsAtFractionalScales) {
    for (int c = 0; c <= 15; ++c) {
        form().wall(16 + c).setTop(4000);
    }
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        QImage image(ui::toDevicePixels(7000, scale), ui::toDevicePixels(5175, scale),
                     QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        QPainter painter(&image);
        form().boundary.render(painter, scale);
        painter.end();
        const int y = ui::toDevicePixels(4500, scale);
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            ASSERT_TRUE(pixel == brown || pixel == black) << "gap at device x " << x;
        }
    }
}

} // namespace
