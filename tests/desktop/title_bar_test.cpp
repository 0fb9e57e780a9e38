// Where the compositor draws no title bars, the program draws its own: the window's title and a
// close box alone, above a client area that keeps its size and contents, and nothing in it takes
// the keyboard.
#include "desktop/compositor.h"
#include "desktop/title_bar.h"
#include "ui/command_button.h"
#include "ui/form.h"
#include "ui/label.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Interfaces = std::optional<std::vector<std::string>>;

// The cases cover a bare shell, one that adds zxdg_decoration_manager_v1, one with only the older
// KWin protocol, and no answer at all, where nullopt counts as a compositor that draws title bars.
TEST(TitleBar, IsTheProgramsOwnOnlyWhereTheCompositorOffersNoServerSideDecorations) {
    const std::vector<std::string> shell{"wl_compositor", "wl_seat", "xdg_wm_base"};
    std::vector<std::string> decorating = shell;
    // Adding only this interface to the bare shell is what turns the expected answer to true.
    decorating.emplace_back("zxdg_decoration_manager_v1");
    // KWin's older protocol alone is not one Qt asks for its title bar through.
    std::vector<std::string> olderProtocolOnly = shell;
    olderProtocolOnly.emplace_back("org_kde_kwin_server_decoration_manager");
    const struct {
        const char* compositor;
        Interfaces interfaces;
        bool drawsTitleBars;
    } cases[] = {
        {"GNOME's, which offers none", shell, false},
        {"KWin's or sway's", decorating, true},
        {"one with only KWin's older protocol", olderProtocolOnly, false},
        {"none that answered", std::nullopt, true},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(desktop::compositorDrawsTitleBars(each.interfaces), each.drawsTitleBars)
            << each.compositor;
    }
}

// A window as the program makes one: a fixed client area with a caption and a button.
struct Window {
    // A 3000 by 1500 client area, with the label and button well inside it, so a shift by the
    // bar's height shows in their geometry.
    ui::Form form{"Korravane", 3000, 1500};
    ui::Label label{form, 150, 150, 2000, 300, "You have scored 0 points upto now"};
    ui::CommandButton button{form, 1500, 900, 1200, 400, "Close"};
};

// Grabs the form from row `top` down, so a grab at 0 before the bar and at barHeight after it
// cover the same client pixels; with a 1500-high client area, (1500 + barHeight) - barHeight
// leaves 1500 rows.
QImage clientArea(QWidget& form, int top) {
    return form.grab(QRect(QPoint(0, top), form.size() - QSize(0, top))).toImage();
}

TEST(TitleBar, SitsAboveTheClientAreaWhichKeepsItsSizeAndContents) {
    Window window;
    const QSize clientSize = window.form.size();
    const QRect buttonPlace = window.button.geometry();
    // Taken before addTo, while the form is still its bare client size.
    const QImage before = clientArea(window.form, 0);

    desktop::TitleBar::addTo(window.form);
    // The second addTo has to find the bar already there; the findChildren count below checks that
    // no second bar was made.
    desktop::TitleBar::addTo(window.form); // the window is shown again: still one bar
    window.form.show();

    const desktop::TitleBar* bar = desktop::TitleBar::of(window.form);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(window.form.findChildren<desktop::TitleBar*>().size(), 1);
    EXPECT_TRUE(window.form.windowFlags().testFlag(Qt::FramelessWindowHint))
        << "the toolkit would draw its own title bar too";
    EXPECT_EQ(bar->geometry(), QRect(0, 0, clientSize.width(), desktop::TitleBar::barHeight));
    // The form grows by exactly barHeight, while the bar spans the old width at the top and
    // everything below moves down by the same amount.
    EXPECT_EQ(window.form.size(), clientSize + QSize(0, desktop::TitleBar::barHeight));
    EXPECT_EQ(window.form.minimumSize(), window.form.maximumSize()) << "no longer a fixed size";
    EXPECT_EQ(window.button.geometry(), buttonPlace.translated(0, desktop::TitleBar::barHeight));
    EXPECT_EQ(clientArea(window.form, desktop::TitleBar::barHeight), before);
}

TEST(TitleBar, SitsAboveAMessageBoxWhichLaysItselfOutAsBefore) {
    // Each call makes a fresh box, so the plain and barred boxes lay themselves out separately
    // from the same text.
    const auto box = [] {
        return std::make_unique<QMessageBox>(QMessageBox::Information, "Game Over",
                                             "You have scored 0 points upto now", QMessageBox::Ok);
    };
    const auto text = [](const QMessageBox& shown) {
        // Finds the message text by the object name Qt gives its label.
        return shown.findChild<QLabel*>("qt_msgbox_label")->geometry();
    };
    const auto plain = box();
    plain->show();
    const auto barred = box();
    desktop::TitleBar::addTo(*barred);
    barred->show();

    const int bar = desktop::TitleBar::barHeight;
    EXPECT_EQ(barred->size(), plain->size() + QSize(0, bar));
    EXPECT_EQ(text(*barred), text(*plain).translated(0, bar));
    EXPECT_EQ(desktop::TitleBar::of(*barred)->geometry(), QRect(0, 0, barred->width(), bar));
    EXPECT_TRUE(barred->windowFlags().testFlag(Qt::FramelessWindowHint));
}

// How many pixels of the bar's middle, clear of the close box, are drawn darker than the bar.
int titlePixels(const QString& title) {
    ui::Form form(title, 3000, 1500);
    desktop::TitleBar::addTo(form);
    const QImage bar = desktop::TitleBar::of(form)->grab().toImage();
    int dark = 0;
    // Only columns from a quarter to three quarters of the width are scanned, clear of the close
    // box at the right: on a 3000-wide bar that is x 750 to 2249, and a pixel counts when its gray
    // is below 128.
    for (int y = 0; y < bar.height() - 1; ++y) { // the bottom row is the bar's edge
        for (int x = bar.width() / 4; x < bar.width() * 3 / 4; ++x) {
            dark += qGray(bar.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return dark;
}

TEST(TitleBar, ShowsTheWindowsTitle) {
    // An empty title must leave the scanned middle with no dark pixels, so whatever is counted for
    // a real title comes from its text.
    EXPECT_EQ(titlePixels(QString()), 0);
    const int help = titlePixels("Help");
    const int game = titlePixels("Korravane");
    EXPECT_GT(help, 20);
    EXPECT_GT(game, help) << "a longer title draws more";
}

TEST(TitleBar, HasACloseBoxAloneWhichClosesTheWindowAsTheWindowManagersDoes) {
    Window window;
    desktop::TitleBar::addTo(window.form);
    window.form.show();
    const auto buttons = desktop::TitleBar::of(window.form)->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 1) << "no minimise or maximise";
    QAbstractButton& closeBox = *buttons.front();
    EXPECT_EQ(closeBox.accessibleName(), "Close");
    // Past three quarters of the width, it also lies outside the part titlePixels scans.
    EXPECT_GT(closeBox.geometry().left(), window.form.width() * 3 / 4) << "at the right";

    // One click has to both unload and hide the form.
    QTest::mouseClick(&closeBox, Qt::LeftButton);
    EXPECT_FALSE(window.form.isLoaded()) << "the window manager's close unloads the window";
    EXPECT_FALSE(window.form.isVisible());
}

TEST(TitleBar, NothingInItTakesTheKeyboard) {
    Window window;
    int clicks = 0;
    window.button.onClick([&clicks] { ++clicks; });
    desktop::TitleBar::addTo(window.form);
    window.form.show();
    window.form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.form));
    // Focus starts on the button, so the press on the bar can be checked for leaving it there.
    window.button.setFocus();
    desktop::TitleBar& bar = *desktop::TitleBar::of(window.form);

    for (const QWidget* widget : bar.findChildren<QWidget*>()) {
        EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus) << "in the keyboard's focus chain";
    }
    // A press on the bar (the start of a drag) leaves the keyboard where it was.
    const QPoint onTheBar(bar.width() / 2, 10);
    // The mouse moves onto the bar first, then presses at the same point, 10 pixels down in the
    // middle of the bar.
    QTest::mouseMove(window.form.windowHandle(), onTheBar);
    QTest::mouseClick(window.form.windowHandle(), Qt::LeftButton, {}, onTheBar);
    EXPECT_EQ(QApplication::focusWidget(), &window.button);
    // Both keys go to the window, and they reach the button's click handler only while it still
    // holds the focus, which gives the two clicks.
    QTest::keyClick(window.form.windowHandle(), Qt::Key_Return);
    QTest::keyClick(window.form.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(clicks, 2) << "Return and Space on the focused button";
}

} // namespace
