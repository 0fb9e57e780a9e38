#pragma once

#include "ui/control_array.h"
#include "ui/frame.h"
#include "ui/label.h"
#include "ui/picture.h"
#include "ui/shape.h"
#include "ui/timer.h"

namespace game {

// The game window's design: its caption and size, and the controls it holds before the game
// builds the playfield. Positions and sizes are twips.
inline constexpr const char* form1Caption = "Korravane";
inline constexpr float form1ClientWidth = 7305;
inline constexpr float form1ClientHeight = 7350;

struct Form1Layout {
    explicit Form1Layout(QWidget& window);

    // The playfield: clips everything inside it. Back to front: Image1, wall(0), myself.
    ui::Frame& boundary;
    ui::Picture& Image1;
    ui::ControlArray wall;
    ui::Shape& myself;

    ui::Timer Timer1;
    ui::Timer Timer2;

    ui::Label& lblScore;
    ui::Label& lblChances;
    ui::Label& Label1; // credit line
    ui::Label& Label2; // home-page line

private:
    void describeForScreenReaders();
};

} // namespace game
