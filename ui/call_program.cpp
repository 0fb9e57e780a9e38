#include "ui/call_program.h"

#include "ui/services.h"

#include <cstdio>

namespace ui {

namespace {

constexpr int failureStatus = 1;

[[noreturn]] void report(const QString& line) {
    std::fprintf(stderr, "korravane: %s\n", qUtf8Printable(line));
    std::fflush(stderr);
    MsgBox("The game stopped because of an error.\n\n" + line, MessageStyle::Critical, "Korravane");
    End(failureStatus);
}

} // namespace

void reportFatal(const RunTimeError& error) {
    report(QStringLiteral("Run-time error %1: %2")
               .arg(static_cast<int>(error.code()))
               .arg(QString::fromUtf8(describe(error.code()))));
}

void reportFatal(const std::exception& error) {
    report(QStringLiteral("Internal error: %1").arg(QString::fromUtf8(error.what())));
}

} // namespace ui
