#pragma once

#include "ui/in_place.h"

#include <QString>

#include <cstdlib>

namespace ui {

enum class MessageStyle { Information, Critical };

// The run-time services that program code calls: the random generator, the beep, event
// processing, sleeping, the message box and the end of the program. They sit behind this one
// seam so that tests can script random numbers, skip real sleeps, record beeps and messages,
// run a key press inside DoEvents and observe End.
class Services {
public:
    virtual ~Services() = default;

    virtual void randomize() = 0;
    virtual float rnd() = 0;
    virtual void beep() = 0;
    virtual void doEvents() = 0;
    virtual void sleep(int milliseconds) = 0;
    virtual void messageBox(const QString& text, MessageStyle style, const QString& title) = 0;
    [[noreturn]] virtual void end(int status) = 0;
};

// The services in use: the real ones unless a test has put others in place.
Services& services();

// Puts other services in place for its lifetime (tests).
class ScopedServices : public ScopedInPlace<Services> {
public:
    explicit ScopedServices(Services& replacement);
};

// The names program code calls them by.
inline void Randomize() {
    services().randomize();
}
inline float Rnd() {
    return services().rnd();
}
inline void Beep() {
    services().beep();
}
inline void DoEvents() {
    services().doEvents();
}
inline void Sleep(int milliseconds) {
    services().sleep(milliseconds);
}
inline void MsgBox(const QString& text, MessageStyle style, const QString& title) {
    services().messageBox(text, style, title);
}
[[noreturn]] inline void End(int status = 0) {
    services().end(status);
    std::abort(); // end() never returns; this only tells the compiler so
}

} // namespace ui
