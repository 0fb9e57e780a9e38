#include "ui/call_program.h"

#include "ui/program.h"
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
        // Nothing ticks behind the report: no handler runs and no other message box opens over
        // it, and no status but the error's.
        Timer::stopAll();
    }
    ~StopWhileReporting() { stopped = false; }
    StopWhileReporting(const StopWhileReporting&) = delete;
    StopWhileReporting& operator=(const StopWhileReporting&) = delete;
};

// On standard error the line starts with the program's command, as a command-line tool's does;
// the message box is titled with the program's name.
[[noreturn]] void report(const QString& line) {
    const StopWhileReporting stop;
    const ProgramInfo& info = program().info();
    std::fprintf(stderr, "%s: %s\n", info.command, qUtf8Printable(line));
    std::fflush(stderr);
    MsgBox(QString::fromUtf8(info.errorHeadline) + "\n\n" + line, MessageStyle::Critical,
           QString::fromUtf8(info.name));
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
