// A window is centred on the screen, in the part of it that the desktop's panels leave free, not
// on the whole screen. The headless platform has no panels, so the test gives the screen some.
#include "desktop/desktop.h"
#include "ui/desktop.h"
#include "ui/form.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

// Tells the screen that panels take the given area, and gives it back when done.
class ScreenWithPanels {
public:
    explicit ScreenWithPanels(const QRect& available)
        : screen_(*QGuiApplication::primaryScreen()), whole_(screen_.geometry()),
          available_(screen_.availableGeometry()) {
        change(available);
    }
    ~ScreenWithPanels() { change(available_); }
    ScreenWithPanels(const ScreenWithPanels&) = delete;
    ScreenWithPanels& operator=(const ScreenWithPanels&) = delete;

private:
    void change(const QRect& available) {
        QWindowSystemInterface::handleScreenGeometryChange(&screen_, whole_, available);
        QWindowSystemInterface::flushWindowSystemEvents();
    }

    QScreen& screen_;
    QRect whole_;
    QRect available_;
};

TEST(Centring, CentresTheWindowInTheAreaThePanelsLeaveFree) {
    desktop::Desktop desktop;
    const ui::ScopedDesktop inPlace(desktop);
    const QRect whole = QGuiApplication::primaryScreen()->geometry();
    // A panel along the top and a dock along the left.
    const QRect free = whole.adjusted(120, 60, 0, 0);
    ScreenWithPanels panels(free);
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), free);

    ui::Form form("Centred", 1500, 750);
    form.show();

    EXPECT_LE((form.frameGeometry().center() - free.center()).manhattanLength(), 2)
        << "the window's middle is at " << form.frameGeometry().center().x() << ", "
        << form.frameGeometry().center().y();
}

TEST(Form, IsCentredOnTheScreenWhenShown) {
    desktop::Desktop desktop;
    const ui::ScopedDesktop inPlace(desktop);
    ui::Form form("Recording", 1500, 750);
    form.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

} // namespace
