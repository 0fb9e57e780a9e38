#include "ui/call_program.h"

#include "ui/services.h"
#include "ui/timer.h"

#include <cstdio>

namespace ui {

namespace {

constexpr int failureStatus = 1;

bool stopped = false;

// Holds the program stopped for as long as its error is being reported. On the desktop End
// ends the process, so the hold is never lifted; where End hands control back by throwing
// (tests), the hold goes with the report.
class StopWhileReporting {
public:
    StopWhileReporting() {
        stopped = true;
        // Nothing ticks behind the report: no crash, no game-over box over it, and no status
        // but the error's.
        Timer::stopAll();
    }
    ~StopWhileReporting() { stopped = false; }
    StopWhileReporting(const StopWhileReporting&) = delete;
    StopWhileReporting& operator=(const StopWhileReporting&) = delete;
};

[[noreturn]] void report(const QString& line) {
    const StopWhileReporting stop;
    std::fprintf(stderr, "korravane: %s\n", qUtf8Printable(line));
    std::fflush(stderr);
    MsgBox("The game stopped because of an error.\n\n" + line, MessageStyle::Critical, "Korravane");
    End(failureStatus);
}

} // namespace

bool stoppedByError() {
    return stopped;
}

void reportFatal(const RunTimeError& error) {
    report(QStringLiteral("Run-time error %1: %2")
               .arg(static_cast<int>(error.code()))
               .arg(QString::fromUtf8(describe(error.code()))));
}

void reportFatal(const std::exception& error) {
    report(QStringLiteral("Internal error: %1").arg(QString::fromUtf8(error.what())));
}

} // namespace ui
