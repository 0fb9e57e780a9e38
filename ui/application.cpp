#include "ui/application.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ui {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && std::string_view(platform) != "xcb" &&
        !std::string_view(platform).starts_with("wayland")) {
        return true; // offscreen, vnc and the like need no desktop
    }
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

int reportNoDisplay() {
    std::fputs("korravane: no display to open the game window on (DISPLAY is not set); "
               "to try it without a desktop, run: xvfb-run -a korravane\n",
               stderr);
    return 1;
}

void prepareApplication() {
    QApplication::setApplicationName(QStringLiteral("Korravane"));
    // The windows decide when the program ends (see Form::unload): between the startup help
    // window and the game window no window is open, and that must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace ui
