#pragma once

namespace ui {

// Whether the toolkit will find a screen to open windows on.
bool displayAvailable();
// Says in one line that there is no display and how to play without one; returns the exit
// status.
int reportNoDisplay();
// Settings the windows rely on; call once the application object exists.
void prepareApplication();

} // namespace ui
