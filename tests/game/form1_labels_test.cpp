// The game window's four labels: where they lie, in logical pixels (15 twips to a pixel), and
// the faces they are drawn in.
#include "support/game_fixture.h"

#include <QFontInfo>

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

// The game brings its own faces, the bold one included. CTest also runs this program with no
// system fonts at all (form1_look_test_own_fonts): there a face the game failed to register
// would be faked from another, a bold made by smearing the regular face.
TEST_F(Form1Labels, AreDrawnInTheGamesOwnFaces) {
    struct Case {
        const ui::Label& label;
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        {form().lblScore, "Comic Neue", "Regular"},
        {form().lblChances, "Comic Neue", "Regular"},
        {form().Label1, "DejaVu Sans", "Bold"},
        {form().Label2, "DejaVu Sans", "Book"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.caption().toStdString());
        const QFontInfo face = c.label.fontInfo();
        EXPECT_EQ(face.family().toStdString(), c.family);
        EXPECT_EQ(face.styleName().toStdString(), c.style);
    }
}

} // namespace
