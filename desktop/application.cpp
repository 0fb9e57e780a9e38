/*
 * Reads the environment to decide whether there is a display and which Qt platform to ask for.
 * displayAvailable and reportNoDisplay guard start-up. CommandLine passes QT_QPA_PLATFORM,
 * DISPLAY, WAYLAND_DISPLAY and XDG_CURRENT_DESKTOP to platformFor and splices the result into a
 * copy of argv whose strings it keeps in its own members.
 */
#include "desktop/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace desktop {

namespace {

// An environment variable's value; empty when it is not set.
std::string_view variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool isSet(const char* name) {
    return !variable(name).empty();
}

} // namespace

bool displayAvailable() {
    const std::string_view platform = variable("QT_QPA_PLATFORM");
    if (!platform.empty() && platform != "xcb" && !platform.starts_with("wayland")) {
        return true; // offscreen, vnc and the like need no desktop
    }
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

int reportNoDisplay(const char* command) {
    std::fprintf(stderr,
                 "%s: no display to open the game window on (neither DISPLAY nor WAYLAND_DISPLAY "
                 "is set); to try it without a desktop, run: xvfb-run -a %s\n",
                 command, command);
    return 1;
}

namespace {

bool namesKde(std::string_view desktops) {
    while (!desktops.empty()) {
        // Takes the colon-separated entries one at a time: for "ubuntu:KDE" it tests "ubuntu",
        // then "KDE". When no colon is left, end covers the whole rest, so remove_prefix empties
        // the view and the loop ends.
        const std::size_t end = std::min(desktops.find(':'), desktops.size());
        if (desktops.substr(0, end) == "KDE") {
            return true;
        }
        desktops.remove_prefix(std::min(end + 1, desktops.size()));
    }
    return false;
}

} // namespace

std::string_view platformFor(std::string_view named, bool x11Display, bool waylandDisplay,
                             std::string_view desktops) {
    if (!named.empty()) {
        return {};
    }
    if (x11Display && waylandDisplay) {
        return namesKde(desktops) ? "wayland;xcb" : "xcb;wayland";
    }
    if (x11Display) {
        return "xcb";
    }
    return waylandDisplay ? "wayland" : "";
}

CommandLine::CommandLine(int argc, char** argv)
    : platform_(platformFor(variable("QT_QPA_PLATFORM"), isSet("DISPLAY"), isSet("WAYLAND_DISPLAY"),
                            variable("XDG_CURRENT_DESKTOP"))) {
    values_.assign(argv, argv + argc);
    if (!platform_.empty() && !values_.empty()) {
        // Inserted straight after the program name, so the player's arguments follow it. The
        // pointers point into platformOption_ and platform_, which live as long as this object.
        values_.insert(values_.begin() + 1, {platformOption_.data(), platform_.data()});
    }
    count_ = static_cast<int>(values_.size());
    values_.push_back(nullptr); // QApplication expects argv to end as main's does
}

} // namespace desktop
