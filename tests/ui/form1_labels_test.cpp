// Where the game window's four labels lie, in logical pixels: 15 twips to a pixel.
#include "support/game_fixture.h"

#include <gtest/gtest.h>

namespace {

using testing_support::GameFixture;

using Form1Labels = GameFixture;

TEST_F(Form1Labels, LieWhereTheLayoutPutsThem) {
    struct Case {
        const ui::Label& label;
        QRect pixels; // left, top, width, height
    };
    const Case cases[] = {
        {form().lblScore, {18, 370, 450, 25}},   // 270, 5550, 6750, 375 twips
        {form().lblChances, {14, 406, 453, 26}}, // 210, 6090, 6795, 390
        {form().Label1, {72, 436, 340, 21}},     // 1080, 6540, 5100, 315
        {form().Label2, {35, 464, 412, 19}},     // 525, 6960, 6180, 285
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.caption().toStdString());
        EXPECT_EQ(c.label.geometry(), c.pixels);
        EXPECT_EQ(c.label.parentWidget(), &form());
    }
}

} // namespace
