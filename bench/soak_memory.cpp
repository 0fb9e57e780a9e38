// Plays a million ticks and key presses on one game window and reports the resident memory as
// it goes: the figure must stay flat. A measurement run by hand (see README.md), not a test.
//
//   QT_QPA_PLATFORM=offscreen build/bench/soak_memory [events]
#include "help/module1.h"
#include "ui/keys.h"
#include "ui/random.h"
#include "ui/services.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The real generator and event processing, but no sleeping and no message box, so that the
// soak runs at full speed.
class SoakServices final : public ui::Services {
public:
    void randomize() override { random_.randomize(); }
    float rnd() override { return random_.next(); }
    void beep() override {}
    void doEvents() override { QCoreApplication::processEvents(); }
    void sleep(int /*milliseconds*/) override {}
    void messageBox(const QString&, ui::MessageStyle, const QString&) override {}
    [[noreturn]] void end(int status) override { std::exit(status); }

private:
    ui::RandomGenerator random_;
};

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

void press(game::Form1& form, int key) {
    ui::Integer code = key;
    ui::Integer shift = 0;
    form.Form_KeyDown(code, shift);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const long events = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1'000'000;
    SoakServices services;
    ui::ScopedServices scoped(services);
    help::Module1 module1;
    game::Form1& form = module1.Form1();
    form.Timer1.setInterval(0); // the soak calls the tick itself
    form.show();

    const int keys[] = {ui::vbKeyRight, ui::vbKeyUp, ui::vbKeyRight, ui::vbKeyLeft,
                        ui::vbKeyDown,  ui::vbKeyUp, ui::vbKeyRight, 65};
    long warmedUp = 0; // after the first 100000 events: caches and fonts are in place
    long highest = 0;
    for (long n = 0; n < events; ++n) {
        if (n % 4 == 3) {
            if (form.chances == 0) {
                form.chances = 6; // keep the one game going
            }
            form.Timer1_Timer();
        } else {
            press(form, keys[n % 8]);
        }
        if (n % 64 == 0) {
            QCoreApplication::processEvents(); // repaint what changed
        }
        if (n % 100'000 == 0) {
            const long rss = residentKilobytes();
            warmedUp = n == 100'000 ? rss : warmedUp;
            highest = std::max(highest, rss);
            std::printf("%8ld events  %6ld kB resident\n", n, rss);
        }
    }
    const long last = residentKilobytes();
    std::printf("%8ld events  %6ld kB resident (highest %ld kB); growth after the first 100000 "
                "events: %ld kB\n",
                events, last, std::max(highest, last), last - warmedUp);
    return 0;
}
