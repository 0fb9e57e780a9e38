#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// Whether Qt will find a display to open windows on.
bool displayAvailable();
// Says in one line, in the name of the command that started the program, that there is no
// display and how to play without one; returns the exit status.
int reportNoDisplay(const char* command);

// The Qt platform to run on when the player has named none (QT_QPA_PLATFORM): X11 wherever an X
// server is named, since only there can the program centre its windows, with Wayland to fall back
// on; Wayland where it alone is named. Where XDG_CURRENT_DESKTOP names KDE, Wayland comes first:
// KWin centres new windows itself, and draws an X11 program at 1x, enlarged and blurred.
// Empty when the player has named one or no display is named at all.
std::string_view platformFor(std::string_view named, bool x11Display, bool waylandDisplay,
                             std::string_view desktops = {});

// The command line for the application object: the program's name, the platform chosen by
// platformFor for this process's environment, then the player's own arguments, where a
// -platform of theirs still wins by coming later. The choice is made for this process alone:
// nothing is put in the environment that programs started from here would inherit.
class CommandLine {
public:
    CommandLine(int argc, char** argv);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Both are kept and may be changed by the application object, which must not outlive this.
    int& count() { return count_; }
    char** values() { return values_.data(); }

private:
    std::string platformOption_ = "-platform";
    std::string platform_;
    std::vector<char*> values_;
    int count_ = 0;
};

} // namespace desktop
