// The game window as the player sees it, grabbed at the screen's device pixel ratio (CTest
// runs this program at 1× and at 2×). What a pixel should show is worked out here from the
// layout's twips and the drawing rules, not taken from the drawing code: 15 twips to a logical
// pixel, dpr device pixels to a logical pixel, and the photograph scaled by QImage itself.
#include "support/game_fixture.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

namespace {

using testing_support::GameFixture;

constexpr double frameLeft = 150; // boundary's place on the window, twips
constexpr double frameTop = 165;
constexpr double frameWidth = 7000;
constexpr double frameHeight = 5175;

// The device pixel where an edge given in twips falls: 15 twips to a logical pixel.
int devicePixel(double twips, double dpr) {
    return static_cast<int>(std::lround(twips / 15 * dpr));
}

const QColor black(0, 0, 0);
const QColor red(255, 0, 0);
const QColor brown(128, 64, 0);
const QColor yellow(255, 255, 0);
const QColor darkGreen(0, 128, 0);
const QColor frameGrey(192, 192, 192); // the frame's own background

// The photograph decoded at full size and scaled smoothly by QImage to a size in device pixels.
QImage photograph(QSize size) {
    return QImage(":/assets/city-harbour.jpg")
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// The mean of each colour channel over a square of an image.
std::array<double, 3> meanColour(const QImage& image, QPoint topLeft, int side) {
    std::array<double, 3> sum{};
    for (int y = topLeft.y(); y < topLeft.y() + side; ++y) {
        for (int x = topLeft.x(); x < topLeft.x() + side; ++x) {
            const QRgb pixel = image.pixel(x, y);
            sum[0] += qRed(pixel);
            sum[1] += qGreen(pixel);
            sum[2] += qBlue(pixel);
        }
    }
    for (double& channel : sum) {
        channel /= side * side;
    }
    return sum;
}

class Form1Look : public GameFixture {
protected:
    void SetUp() override {
        dpr = form().devicePixelRatioF();
        line = static_cast<int>(dpr);
        grabWindow();
    }
    void grabWindow() { shot = form().grab().toImage().convertToFormat(QImage::Format_RGB32); }

    int px(double twips) const { return devicePixel(twips, dpr); }
    // A device pixel of the window at a point given in twips of the client area.
    QColor inWindow(double x, double y) const { return shot.pixelColor(px(x), px(y)); }
    // A device pixel of the window, counted in device pixels from the frame's top-left corner.
    QColor inFrame(int x, int y) const {
        return shot.pixelColor(px(frameLeft) + x, px(frameTop) + y);
    }
    // Whether a rectangle of the window, in twips, holds a pixel of a colour.
    bool holds(double left, double top, double width, double height, QColor color) const {
        for (int y = px(top); y < px(top + height); ++y) {
            for (int x = px(left); x < px(left + width); ++x) {
                if (shot.pixelColor(x, y) == color) {
                    return true;
                }
            }
        }
        return false;
    }

    double dpr = 1;
    int line = 1; // one logical pixel, in device pixels
    QImage shot;
};

TEST_F(Form1Look, TheWindowIsItsDesignSizeOnTheWindowTextColour) {
    EXPECT_EQ(form().size(), QSize(487, 490));
    EXPECT_EQ(shot.size(), QSize(487, 490) * dpr);
    EXPECT_EQ(form().palette().color(QPalette::WindowText), black);
    EXPECT_EQ(inWindow(30, 30), black);                            // left of the frame
    EXPECT_EQ(inWindow(7290, 3000), black);                        // right of the frame
    EXPECT_EQ(inWindow(100, 7340), black);                         // below the last line
    EXPECT_EQ(form().windowIcon().cacheKey(), QIcon().cacheKey()); // no icon of its own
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
        QImage image(devicePixel(frameWidth, scale), devicePixel(frameHeight, scale),
                     QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        QPainter painter(&image);
        form().boundary.render(painter, scale);
        painter.end();
        const int y = devicePixel(4500, scale);
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            ASSERT_TRUE(pixel == brown || pixel == black) << "gap at device x " << x;
        }
    }
}

TEST_F(Form1Look, ThePhotographFillsTheFrameTheRightWayUp) {
    // The photograph alone: no block and no box in front of it.
    for (int i = 0; form().wall.isLoaded(i); ++i) {
        form().wall(i).setVisible(false);
    }
    form().myself.setVisible(false);
    grabWindow();
    // Image1 is 7050 × 5205 twips and begins 30 twips above the frame's top edge, which cuts
    // that strip off, as the frame's right edge cuts off the last 50 twips.
    const QImage expected =
        photograph(QSize(px(7050), px(5205))).copy(0, -px(-30), px(frameWidth), px(frameHeight));
    const QImage frame = shot.copy(px(frameLeft), px(frameTop), px(frameWidth), px(frameHeight));
    // The game may decode the photograph straight at a smaller size, which moves single pixels
    // by up to a quarter of the range at 1×; averaged over squares of 8 × 8 logical pixels it
    // stays within a few levels, while the photograph one device row off or upside down
    // differs by tens.
    const int side = 8 * line;
    int worst = 0;
    QPoint worstAt;
    for (int y = 0; y + side <= frame.height(); y += side) {
        for (int x = 0; x + side <= frame.width(); x += side) {
            const auto drawn = meanColour(frame, {x, y}, side);
            const auto scaled = meanColour(expected, {x, y}, side);
            for (int c = 0; c < 3; ++c) {
                const int difference =
                    static_cast<int>(std::lround(std::abs(drawn[c] - scaled[c])));
                if (difference > worst) {
                    worst = difference;
                    worstAt = {x, y};
                }
            }
        }
    }
    EXPECT_LE(worst, 8) << "at device (" << worstAt.x() << ", " << worstAt.y() << ") of the frame";
}

// A playfield whose edges all fall on whole logical pixels, so that at a whole device pixel
// ratio every device pixel of the frame is known exactly. Only the blocks listed show: every
// other ceiling is 0 deep and every other floor starts at the frame's bottom edge. The
// photograph is hidden, so that the frame's own grey shows behind the blocks and between the
// lines of a hatched block.
class Form1Scene : public Form1Look {
protected:
    struct Block {
        int wall; // the element of wall, or -1 for the box
        double left;
        double top;
        double width;
        double height;
        QColor fill;
        bool lines; // a line every eight logical pixels, transparent between them
        bool outlined;
    };
    // Front to back, as they are stacked before the first key press: the floor blocks, the
    // ceiling blocks, the box.
    const std::vector<Block> blocks = {
        {31, 6975, 4500, 465, 20000, brown, false, true}, // the hidden column: a sliver shows
        {24, 3720, 3000, 465, 20000, brown, false, true}, // reaches past the bottom edge
        {16, 0, 2205, 465, 2970, brown, false, true},     // ends on the bottom edge
        // The hidden ceiling after a step back: lines counted from the frame's top, not its own.
        {15, 6975, 3015, 465, 1005, red, true, true},
        {3, 1395, 0, 465, 2970, red, true, true}, // its last line 5 pixels above its outline
        {-1, 485, 4005, 435, 420, yellow, false, false},
    };

    void SetUp() override {
        for (int c = 0; c <= 15; ++c) {
            form().wall(c).setHeight(0);
            form().wall(16 + c).setTop(5175);
        }
        for (const Block& block : blocks) {
            ui::Shape& shape = block.wall < 0 ? form().myself : form().wall(block.wall);
            // Left and width are the playfield's own; only tops and heights are set here.
            EXPECT_EQ(shape.left(), block.left);
            EXPECT_EQ(shape.width(), block.width);
            shape.setTop(static_cast<float>(block.top));
            shape.setHeight(static_cast<float>(block.height));
        }
        form().Image1.setVisible(false);
        Form1Look::SetUp();
        windowText = form().palette().color(QPalette::WindowText);
    }

    // What the rules draw at a device pixel of the frame.
    QColor expectedInFrame(int x, int y) const {
        for (const Block& block : blocks) {
            const int left = px(block.left);
            const int top = px(block.top);
            const int right = px(block.left + block.width); // the first pixel past the block
            const int bottom = px(block.top + block.height);
            if (x < left || x >= right || y < top || y >= bottom) {
                continue;
            }
            if (block.outlined &&
                (x < left + line || x >= right - line || y < top + line || y >= bottom - line)) {
                return windowText;
            }
            if (!block.lines || y % (8 * line) < line) {
                return block.fill;
            }
        }
        return frameGrey;
    }

    QColor windowText;
};

TEST_F(Form1Scene, EveryPixelOfThePlayfieldIsWhatTheRulesDraw) {
    const int frameRight = px(frameWidth);
    const int frameBottom = px(frameHeight);
    std::ostringstream firstMisses;
    int misses = 0;
    // The frame, and two logical pixels of the window beyond its right and bottom edges, where
    // the window's background shows.
    for (int y = 0; y < frameBottom + 2 * line; ++y) {
        for (int x = 0; x < frameRight + 2 * line; ++x) {
            const bool outside = x >= frameRight || y >= frameBottom;
            const QColor expected = outside ? windowText : expectedInFrame(x, y);
            const QColor actual = inFrame(x, y);
            if (actual != expected && ++misses <= 10) {
                firstMisses << "\n  device (" << x << ", " << y
                            << ") of the frame: " << actual.name().toStdString() << ", expected "
                            << expected.name().toStdString();
            }
        }
    }
    EXPECT_EQ(misses, 0) << firstMisses.str();
}

} // namespace
