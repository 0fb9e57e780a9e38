// A change of stacking reaches the screen at once: bringing a control to the front repaints the
// frame, as a change of any property does, without waiting for some later change.
#include "ui/frame.h"
#include "ui/shape.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

ui::Shape::Design solid(ui::Long bgr) {
    ui::Shape::Design d;
    d.width = 600;
    d.height = 600;
    d.fillColor = bgr;
    return d;
}

TEST(Frame, BringingAControlToTheFrontShowsAtOnce) {
    QWidget window;
    window.resize(100, 100);
    ui::Frame& frame = *new ui::Frame(window, 0, 0, 1500, 1500, Qt::gray);
    ui::Shape& red = frame.add<ui::Shape>(solid(255));
    frame.add<ui::Shape>(solid(65280)); // green, over the red one
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // What has been painted, not what would be painted now.
    const auto onScreen = [&window] {
        QCoreApplication::processEvents();
        return window.screen()->grabWindow(window.winId()).toImage().pixelColor(20, 20);
    };
    ASSERT_EQ(onScreen(), QColor(0, 255, 0));

    red.bringToFront();

    EXPECT_EQ(onScreen(), QColor(255, 0, 0));
}

} // namespace
