// A picture is drawn with exactly the colours it was decoded to, whatever form the frame keeps
// its copy in: a coarser pixel format would band the photograph's skies and water.
#include "ui/frame.h"
#include "ui/picture.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Picture, IsDrawnWithTheColoursItWasDecodedTo) {
    const QString photograph = QStringLiteral(":/assets/city-harbour.jpg");
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QWidget window;
        // 3000 x 2250 twips: 200 x 150 logical pixels.
        ui::Frame& frame = *new ui::Frame(window, 0, 0, 3000, 2250, Qt::gray);
        frame.add<ui::Picture>(photograph, 0, 0, 3000, 2250);
        const QSize size(qRound(200 * ratio), qRound(150 * ratio));
        QImage drawn(size, QImage::Format_RGB32);
        drawn.setDevicePixelRatio(ratio);
        {
            QPainter painter(&drawn);
            frame.render(painter, ratio);
        }
        const QImage decoded =
            ui::Picture::loadScaled(photograph, size).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(decoded.size(), size);
        int differing = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                differing += drawn.pixel(x, y) != decoded.pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << "of " << size.width() * size.height() << " pixels";
    }
}

} // namespace
