#include "game/form1_layout.h"

#include "game/fonts.h"
#include "ui/accessible.h"
#include "ui/colors.h"

namespace game {

using ui::FillStyle;
using ui::Frame;
using ui::fromBgr;
using ui::Label;
using ui::Picture;
using ui::setAccessibleRole;
using ui::Shape;

namespace {

Shape::Design templateBlock() {
    Shape::Design d;
    d.left = 30;
    d.top = 0;
    d.width = 465;
    d.height = 2970;
    d.fillColor = 255;
    d.fillStyle = FillStyle::HorizontalLine;
    d.outlined = true;
    return d;
}

Shape::Design playerBox() {
    Shape::Design d;
    d.left = 485;
    d.top = 4005;
    d.width = 435;
    d.height = 420;
    d.fillColor = 65535;
    d.fillStyle = FillStyle::Solid;
    d.outlined = false;
    return d;
}

Label& statusLabel(QWidget& window, float left, float top, float width, float height,
                   const char* caption) {
    auto* label = new Label(window, left, top, width, height, QString::fromUtf8(caption));
    label->setFont(statusFont());
    // An opaque bar in the desktop's button colours.
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Button);
    label->setForegroundRole(QPalette::ButtonText);
    return *label;
}

Label& creditLabel(QWidget& window, float left, float top, float width, float height,
                   const char* caption, const QFont& font) {
    auto* label = new Label(window, left, top, width, height, QString::fromUtf8(caption));
    label->setFont(font);
    // Dark green straight on the window's background.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, fromBgr(32768));
    label->setPalette(palette);
    return *label;
}

} // namespace

// The labels are children of the window, which owns and deletes them.
Form1Layout::Form1Layout(QWidget& window)
    : boundary(*new Frame(window, 150, 165, 7000, 5175, fromBgr(12632256))),
      Image1(
          boundary.add<Picture>(QStringLiteral(":/assets/city-harbour.jpg"), 0, -30, 7050, 5205)),
      wall(boundary, boundary.add<Shape>(templateBlock())),
      myself(boundary.add<Shape>(playerBox())), Timer1(1000), Timer2(1),
      lblScore(statusLabel(window, 270, 5550, 6750, 375, "Score")),
      lblChances(statusLabel(window, 210, 6090, 6795, 390, "Chances remaining")),
      Label1(
          creditLabel(window, 1080, 6540, 5100, 315, "Made by the Korravane team", creditFont())),
      Label2(creditLabel(window, 525, 6960, 6180, 285, "https://korravane.example.org",
                         homePageFont())) {
    // The window's background is the desktop's window-text colour.
    window.setBackgroundRole(QPalette::WindowText);
    describeForScreenReaders();
}

// A screen reader is told what the playfield shows. The chances label is read out whenever it
// changes (a lost chance, an extra chance); the score changes with nearly every tick, so it is
// a status bar, read when the player asks for it.
void Form1Layout::describeForScreenReaders() {
    setAccessibleRole(boundary, QAccessible::Canvas);
    boundary.setAccessibleName(QStringLiteral("Playfield"));
    boundary.setAccessibleDescription(QStringLiteral(
        "A cave seen from the side. Red ceiling blocks hang from the top and brown floor blocks "
        "rise from the bottom, one of each in every column; on every tick the ceiling moves one "
        "column to the left. The yellow box flies in the second column: Up and Down move it, "
        "Right and Left step the floor forward and back. A ceiling that comes down past the top "
        "of the box costs a chance."));
    setAccessibleRole(lblScore, QAccessible::StatusBar);
    lblChances.announceChanges();
}

} // namespace game
