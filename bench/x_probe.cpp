// Developer tool: measures, on an X server, what a player waits for.
//
//   x_probe map NAME -- PROGRAM [ARGS...]
//       Starts the program and prints the microseconds from starting it to the mapping of its
//       top-level window named NAME; then ends the program. Run it without a window manager,
//       so the program's own window is the one that gets mapped.
//   x_probe keys NAME COUNT KEY [KEY...]
//       Finds the window named NAME, gives it the keyboard focus and presses the keys in turn,
//       COUNT presses in all, through the XTEST extension, as a keyboard would. For each press
//       it waits until the window's pixels change (a DAMAGE event: the server has written the
//       new pixels) and prints the milliseconds between the press and that change. Before each
//       press it waits until the window has been still for 50 ms, so every change it sees is
//       the answer to that press. KEY is an X key name such as Down or Right.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const char* message) {
    std::fprintf(stderr, "x_probe: %s\n", message);
    std::exit(1);
}

// Waits until an event is queued or the time is up; true when one is.
bool waitForEvent(Display* display, double timeoutMs) {
    const Clock::time_point start = Clock::now();
    while (XPending(display) == 0) {
        const double left = timeoutMs - millisecondsSince(start);
        if (left <= 0) {
            return false;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left) + 1);
    }
    return true;
}

std::optional<std::string> property(Display* display, Window window, const char* name) {
    const Atom atom = XInternAtom(display, name, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, atom, 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success ||
        data == nullptr) {
        return std::nullopt;
    }
    std::string value(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return value;
}

std::string windowName(Display* display, Window window) {
    if (auto name = property(display, window, "_NET_WM_NAME")) {
        return *name;
    }
    return property(display, window, "WM_NAME").value_or("");
}

// A mapped top-level window with the given name, if there is one.
Window findWindow(Display* display, const std::string& name) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == None; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable && windowName(display, children[i]) == name) {
                found = children[i];
            }
        }
        XFree(children);
    }
    return found;
}

pid_t start(char* argv[]) {
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        std::perror("x_probe: exec");
        _exit(127);
    }
    return pid;
}

int mapTime(Display* display, const std::string& name, char* argv[]) {
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const Clock::time_point started = Clock::now();
    const pid_t pid = start(argv);
    std::optional<double> mappedMs;
    while (!mappedMs && waitForEvent(display, 30000)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && windowName(display, event.xmap.window) == name) {
            mappedMs = millisecondsSince(started);
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (!mappedMs) {
        fail("the window was not mapped within 30 s");
    }
    std::printf("%.0f\n", *mappedMs * 1000);
    return 0;
}

struct Damage {
    Display* display;
    ::Damage handle;
    int eventBase;

    // Waits for the next change of the window's pixels; false when none came in time.
    bool wait(double timeoutMs) const {
        const Clock::time_point start = Clock::now();
        for (;;) {
            const double left = timeoutMs - millisecondsSince(start);
            if (left <= 0 || !waitForEvent(display, left)) {
                return false;
            }
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase + XDamageNotify) {
                // Marks the damage as seen, so the next change is reported again.
                XDamageSubtract(display, handle, None, None);
                return true;
            }
        }
    }
    void waitUntilStill(double stillMs) const {
        while (wait(stillMs)) {
        }
    }
};

KeyCode keyCode(Display* display, const char* name) {
    const KeySym sym = XStringToKeysym(name);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) {
        fail("unknown key name");
    }
    return code;
}

int keyLatency(Display* display, const std::string& name, int count, char* keyNames[],
               int keyNameCount) {
    int damageBase = 0;
    int errorBase = 0;
    int xtest[4] = {};
    if (!XDamageQueryExtension(display, &damageBase, &errorBase) ||
        !XTestQueryExtension(display, &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
        fail("the X server lacks the DAMAGE or XTEST extension");
    }
    Window window = None;
    const Clock::time_point searching = Clock::now();
    while ((window = findWindow(display, name)) == None) {
        if (millisecondsSince(searching) > 30000) {
            fail("no mapped window with that name within 30 s");
        }
        usleep(10000);
    }
    std::vector<KeyCode> keys;
    for (int i = 0; i < keyNameCount; ++i) {
        keys.push_back(keyCode(display, keyNames[i]));
    }
    const Damage damage{display, XDamageCreate(display, window, XDamageReportNonEmpty), damageBase};
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    damage.waitUntilStill(200);
    int missed = 0;
    for (int i = 0; i < count; ++i) {
        damage.waitUntilStill(50);
        const KeyCode key = keys[static_cast<std::size_t>(i) % keys.size()];
        const Clock::time_point pressed = Clock::now();
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        XFlush(display);
        if (damage.wait(1000)) {
            std::printf("%.3f\n", millisecondsSince(pressed));
        } else {
            ++missed;
        }
    }
    std::fprintf(stderr, "x_probe: %d of %d presses changed nothing within 1 s\n", missed, count);
    return missed == 0 ? 0 : 2;
}

void usage() {
    fail("usage: x_probe map NAME -- PROGRAM [ARGS...] | x_probe keys NAME COUNT KEY...");
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        usage();
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        fail("cannot open the display");
    }
    const std::string mode = argv[1];
    const std::string name = argv[2];
    if (mode == "map" && argc > 4 && std::strcmp(argv[3], "--") == 0) {
        return mapTime(display, name, argv + 4);
    }
    if (mode == "keys" && argc > 4) {
        return keyLatency(display, name, std::atoi(argv[3]), argv + 4, argc - 4);
    }
    usage();
}
