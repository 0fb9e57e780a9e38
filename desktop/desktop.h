#pragma once

#include "desktop/bell.h"
#include "desktop/in_front.h"
#include "desktop/key_repeats.h"
#include "desktop/window_placement.h"
#include "ui/desktop.h"

namespace desktop {

// The desktop the program runs on, and all it remembers of it: the last window's frame, a held
// key's repeats, the modal window being brought back, the sound theme, whether it draws title
// bars. Put in place with ui::ScopedDesktop: main makes one for the run, a test one per case.
class Desktop final : public ui::Desktop {
public:
    // Make it once the application object exists.
    Desktop();

    void showWindow(QWidget& window) override;
    bool reachesKeyDown(const QKeyEvent& key) override;
    void openingMessageBox(QWidget& box) override;
    void windowStateChanged(QWidget& window) override;
    void windowActivated(QWidget& window) override;
    void beep() override;

private:
    DesktopFrames frames_;
    WindowPlacement placement_{frames_};
    KeyRepeats repeats_;
    InFront inFront_;
    Bell bell_;
    // Natively on Wayland, where the compositor draws no title bars.
    bool ownTitleBars_;
};

} // namespace desktop
