// A picture is drawn with exactly the colours it was decoded to, whatever form the frame keeps
// its copy in: a coarser pixel format would band the photograph's skies and water. Where a copy
// was prepared at build time for the size it is drawn at, it holds those same pixels.
#include "game/form1_layout.h"
#include "ui/frame.h"
#include "ui/picture.h"
#include "ui/picture_file.h"

#include <QFile>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <utility>

namespace {

const QString photograph = QStringLiteral(":/assets/city-harbour.jpg");

int differingPixels(const QImage& drawn, const QImage& expected) {
    const QImage a = drawn.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return differing;
}

// A frame holding one picture of the given twips, drawn whole at a device pixel ratio.
QImage drawnAlone(const QString& picture, float width, float height, double ratio) {
    QWidget window;
    ui::Frame& frame = *new ui::Frame(window, 0, 0, width, height, Qt::gray);
    frame.add<ui::Picture>(picture, 0, 0, width, height);
    QImage drawn(qRound(width / 15 * ratio), qRound(height / 15 * ratio), QImage::Format_RGB32);
    drawn.setDevicePixelRatio(ratio);
    QPainter painter(&drawn);
    frame.render(painter, ratio);
    return drawn;
}

TEST(Picture, IsDrawnWithTheColoursItWasDecodedTo) {
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // 3000 x 2250 twips: 200 x 150 logical pixels.
        const QImage drawn = drawnAlone(photograph, 3000, 2250, ratio);
        const QImage decoded = ui::readPictureScaled(photograph, drawn.size());
        ASSERT_EQ(decoded.size(), drawn.size());
        EXPECT_EQ(differingPixels(drawn, decoded), 0)
            << "of " << drawn.width() * drawn.height() << " pixels";
    }
}

// The game window's photograph at ratios 1 and 2 lies in the executable, read at build time by
// the code that reads it at run time: it must be there at the size the game draws it at, with
// the same pixels.
TEST(Picture, TheGamePhotographIsPreparedAtRatiosOneAndTwoWithTheDecodedPixels) {
    QWidget window;
    const game::Form1Layout layout(window);
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QSize size = layout.Image1.deviceSize(ratio);
        const auto prepared = ui::preparedCopy(photograph, size);
        ASSERT_TRUE(prepared.has_value()) << "none at " << size.width() << " x " << size.height();
        const QImage decoded = ui::readPictureScaled(photograph, size);
        ASSERT_EQ(prepared->size(), decoded.size());
        EXPECT_EQ(differingPixels(*prepared, decoded), 0);
    }
}

// The tests' resources hold copies of the photograph prepared at 201 x 150 pixels, one in each
// format, under names of their own, with no picture file by those names: what is drawn there
// can only come from the copy. An odd width, so 3-byte rows are padded.
TEST(Picture, IsDrawnFromTheCopyPreparedForItsSize) {
    for (const char* picture :
         {":/tests/prepared-only-rgb888.jpg", ":/tests/prepared-only-rgb32.jpg"}) {
        SCOPED_TRACE(picture);
        const QImage drawn = drawnAlone(QString::fromLatin1(picture), 3015, 2250, 1);
        EXPECT_EQ(differingPixels(drawn, ui::readPictureScaled(photograph, drawn.size())), 0);
    }
}

// The pages of this program's mapping that hold an address, as the kernel lists them.
std::pair<std::uintptr_t, std::uintptr_t> mappingAround(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> range = line.split(' ').value(0).split('-');
        const std::uintptr_t first = range.value(0).toULongLong(nullptr, 16);
        const std::uintptr_t end = range.value(1).toULongLong(nullptr, 16);
        if (first <= at && at < end) {
            return {first, end};
        }
    }
    return {};
}

// The kernel maps large pieces of the executable in whole where they lie inside one mapping:
// the copy drawn at ratio 2 is given its own, so that no piece of the pictures beside it,
// never drawn at that ratio, is mapped with it.
TEST(Picture, ThePreparedCopyLiesInAMappingOfItsOwn) {
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) {
        GTEST_SKIP() << "the kernel maps no large pieces";
    }
    QWidget window;
    const game::Form1Layout layout(window);
    const auto prepared = ui::preparedCopy(photograph, layout.Image1.deviceSize(2));
    ASSERT_TRUE(prepared.has_value());
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(prepared->constBits());
    const auto end = first + std::uintptr_t(prepared->sizeInBytes());
    const auto [mappingFirst, mappingEnd] = mappingAround(prepared->constBits());
    EXPECT_EQ(mappingFirst, first / page * page);
    EXPECT_EQ(mappingEnd, (end + page - 1) / page * page);
}

} // namespace
