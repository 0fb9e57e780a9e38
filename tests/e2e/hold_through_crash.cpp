// Holds a key through one of the game's crash pauses, as a player holding it would, with the
// X server's own auto-repeat (250 ms, then 30 a second).
//
//   hold_through_crash KEY X Y WIDTH HEIGHT ROWS
//
// Presses KEY (an X key name such as Up) and keeps it down until the crashed box shows: ROWS
// rows that are red across the whole strip X, Y, WIDTH, HEIGHT of the screen (the box's
// column). The program then stands still in its pause, and the key is let go 150 ms into it,
// after a few auto-repeats have piled up in the program's queue. A pause that is seen too late
// to let go inside it does not count: the key is pressed again for the next crash. Prints what
// it did; exits 0 once the key was let go inside a pause, 1 if no crash came within a minute.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr unsigned long red = 0xFF0000;
// A crash pause lasts 250 ms; letting go this far into it leaves room either side.
constexpr auto letGoAfter = 150ms;
constexpr auto pauseLength = 250ms;
constexpr auto crashTimeout = 60s;
constexpr int attempts = 4;

struct Strip {
    int x;
    int y;
    unsigned width;
    unsigned height;
    unsigned rows; // how many red rows in a row make the crashed box
};

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// Whether the strip shows the crashed box: enough rows that are red all across.
bool crashShows(Display* display, const Strip& strip) {
    const std::unique_ptr<XImage, ImageDeleter> image(XGetImage(display, DefaultRootWindow(display),
                                                                strip.x, strip.y, strip.width,
                                                                strip.height, AllPlanes, ZPixmap));
    if (!image) {
        return false;
    }
    unsigned run = 0;
    for (unsigned y = 0; y < strip.height; ++y) {
        bool allRed = true;
        for (unsigned x = 0; x < strip.width && allRed; ++x) {
            allRed = (XGetPixel(image.get(), int(x), int(y)) & 0xFFFFFF) == red;
        }
        run = allRed ? run + 1 : 0;
        if (run >= strip.rows) {
            return true;
        }
    }
    return false;
}

bool awaitCrash(Display* display, const Strip& strip) {
    const Clock::time_point deadline = Clock::now() + crashTimeout;
    while (Clock::now() < deadline) {
        if (crashShows(display, strip)) {
            return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

void key(Display* display, KeyCode code, bool down) {
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: hold_through_crash KEY X Y WIDTH HEIGHT ROWS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "hold_through_crash: no X display\n");
        return 2;
    }
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(argv[1]));
    const Strip strip{std::atoi(argv[2]), std::atoi(argv[3]), unsigned(std::atoi(argv[4])),
                      unsigned(std::atoi(argv[5])), unsigned(std::atoi(argv[6]))};
    XAutoRepeatOn(display);
    XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 250, 33);

    for (int attempt = 1; attempt <= attempts; ++attempt) {
        key(display, code, true);
        if (!awaitCrash(display, strip)) {
            key(display, code, false);
            std::printf("no crash within %lld s\n", static_cast<long long>(crashTimeout.count()));
            return 1;
        }
        const Clock::time_point seen = Clock::now();
        std::this_thread::sleep_for(letGoAfter);
        const bool inPause = crashShows(display, strip) && Clock::now() - seen < pauseLength;
        key(display, code, false);
        const double after = millisecondsSince(seen);
        if (inPause) {
            std::printf("let go %.0f ms after the crash showed, inside its pause\n", after);
            XCloseDisplay(display);
            return 0;
        }
        std::printf("let go %.0f ms after the crash showed, too late for its pause; again\n",
                    after);
        std::fflush(stdout);
    }
    std::printf("never let go inside a pause in %d crashes\n", attempts);
    XCloseDisplay(display);
    return 1;
}
