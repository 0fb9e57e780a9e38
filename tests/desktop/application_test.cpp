/*
 * Tests how desktop::platformFor picks Qt's platform list from the display environment, how
 * desktop::CommandLine puts that choice into the arguments, and that the program's desktop file
 * name has a launcher entry on disk. The Environment fixture unsets the four display variables
 * before each test and restores them after, so a test sees only what it sets.
 */
#include "desktop/application.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(PlatformFor, PrefersX11WhereAServerIsNamedButInPlasmaAndLeavesThePlayersChoiceAlone) {
    // One row per environment: QT_QPA_PLATFORM, whether an X11 and a Wayland server are named,
    // XDG_CURRENT_DESKTOP, and the expected list, empty where none is chosen.
    struct Case {
        const char* named;
        bool x11;
        bool wayland;
        const char* desktops;
        const char* platform;
    };
    // A desktop counts as Plasma only when one colon-separated entry is exactly KDE: ubuntu:KDE
    // puts Wayland first, KDEX:XKDE does not.
    const Case cases[] = {
        {"", true, true, "", "xcb;wayland"}, // a Wayland session that serves X11 too
        {"", true, true, "GNOME", "xcb;wayland"},
        {"", true, true, "KDE", "wayland;xcb"}, // Plasma's Wayland session
        {"", true, true, "ubuntu:KDE", "wayland;xcb"},
        {"", true, true, "KDEX:XKDE", "xcb;wayland"},
        {"", true, false, "KDE", "xcb"}, // Plasma on X11
        {"", true, false, "", "xcb"},
        {"", false, true, "", "wayland"}, // Wayland alone
        {"", false, false, "KDE", ""},
        {"wayland", true, true, "", ""}, // the player's QT_QPA_PLATFORM wins
        {"xcb", false, true, "KDE", ""},
        {"offscreen", false, false, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop::platformFor(c.named, c.x11, c.wayland, c.desktops), c.platform)
            << "QT_QPA_PLATFORM='" << c.named << "' X11 " << c.x11 << " Wayland " << c.wayland
            << " XDG_CURRENT_DESKTOP='" << c.desktops << "'";
    }
}

std::vector<std::string> arguments(desktop::CommandLine& line) {
    // The values must end with a null pointer after count entries, as argv does; the strings are
    // then copied out for comparison.
    EXPECT_EQ(line.values()[line.count()], nullptr);
    return {line.values(), line.values() + line.count()};
}

// Sets the display variables for one test and puts the old values back afterwards.
class Environment : public ::testing::Test {
protected:
    void SetUp() override {
        // Saves each variable, or its absence as nullopt, in names order, then unsets it.
        for (const char* name : names) {
            const char* value = std::getenv(name);
            saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        // saved_ is indexed like names because SetUp pushed in that order; a variable that was
        // absent is unset again, not left empty.
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (saved_[i]) {
                ::setenv(names[i], saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(names[i]);
            }
        }
    }

    static constexpr const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY",
                                            "XDG_CURRENT_DESKTOP"};

private:
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(Environment, CommandLinePutsTheChosenPlatformBeforeThePlayersArguments) {
    ::setenv("DISPLAY", ":0", 1);
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    char program[] = "korravane";
    char option[] = "-platform";
    char players[] = "wayland";
    char* argv[] = {program, option, players, nullptr};
    // With both servers named and no desktop, the chosen xcb;wayland goes straight after the
    // program name, ahead of the player's own -platform option, which stays as given.
    desktop::CommandLine line(3, argv);
    EXPECT_EQ(arguments(line), (std::vector<std::string>{"korravane", "-platform", "xcb;wayland",
                                                         "-platform", "wayland"}));
}

TEST_F(Environment, CommandLinePutsWaylandFirstInPlasmasWaylandSession) {
    ::setenv("DISPLAY", ":0", 1);
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
    char program[] = "korravane";
    char* argv[] = {program, nullptr};
    desktop::CommandLine line(1, argv);
    EXPECT_EQ(arguments(line), (std::vector<std::string>{"korravane", "-platform", "wayland;xcb"}));
}

TEST_F(Environment, CommandLineIsUnchangedWhenThePlayerNamedAPlatform) {
    ::setenv("DISPLAY", ":0", 1);
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    char program[] = "korravane";
    char* argv[] = {program, nullptr};
    desktop::CommandLine line(1, argv);
    EXPECT_EQ(arguments(line), std::vector<std::string>{"korravane"});
}

// Wayland shells find the window's icon, and group it with its launcher, by the launcher
// entry's name: the game's program, which the tests run in as main runs the game, gives it.
TEST(Program, NamesTheWindowsAfterTheGamesLauncherEntry) {
    // DESKTOP_ENTRIES is a directory fixed at build time; the entry is that directory, the desktop
    // file name and .desktop.
    const QString entry = QStringLiteral(DESKTOP_ENTRIES "/") + QGuiApplication::desktopFileName() +
                          QStringLiteral(".desktop");
    EXPECT_TRUE(QFileInfo(entry).isFile()) << qUtf8Printable(entry);
}

} // namespace
